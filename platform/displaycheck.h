#pragma once

#include <QString>

// Whether the desktop that Qt is going to use can be reached, asked before the application
// object is made: Qt cannot start without it and aborts with a long text of its own. Empty when
// it can, else one line that says what is missing.
//
// Only the desktops a user runs the memo on are looked at (the xcb and Wayland platforms, or
// Qt's own choice between them); any other QT_QPA_PLATFORM (offscreen, vnc...) is left to Qt.
QString DisplayProblem();
