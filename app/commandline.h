#pragma once

#include <optional>

// The program's command line, read before the application object exists so that neither
// --help nor --version needs a display. The memo takes no other argument; a session manager
// that restarts it adds "-session ID", which is let through for Qt.
// Returns the exit code when the program is to end at once: 0 after --help or --version, 2 after
// an argument it does not know (the usage then goes to stderr).
std::optional<int> RunCommandLine(int argc, char **argv);
