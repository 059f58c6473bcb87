#pragma once

class QWidget;

// Keeps a top-level window off the taskbar and the pager. Call it while the window is not
// yet mapped (from its Show event) and before every show: Qt destroys the native window on
// close, and some window managers drop the state on hide. A no-op where not supported.
void SkipTaskbar(QWidget *window);
