#pragma once

#include <optional>

// The program's command line, read before the application object exists so that neither
// --help (-h) nor --version needs a display. The memo reads no other argument: a file manager's
// "open with" passes a file name, which is ignored (one line on stderr names what was) and
// taken out of argv, so that Qt does not read it either. A session manager that restarts the
// memo adds "-session ID", which is left for Qt.
// Returns the exit code when the program is to end at once: 0 after --help or --version.
std::optional<int> RunCommandLine(int &argc, char **argv);
