#pragma once

#include <functional>

// Runs `action` when the GUI thread ends the program with exit() while it is set. Qt ends a
// program so when its X server goes away (a session that ends without asking its programs
// first, Xwayland stopped with the compositor, a crash): the event loop never returns and the
// program's own shutdown never runs. The action runs first thing in exit(), before any
// static object of the program or of its libraries is destroyed; of the GUI thread's
// thread_local objects, those made after the first call are gone by then. Call on the GUI
// thread; an empty action unsets it. (Qt's Wayland connection ends the program with _exit(),
// which runs nothing.)
void OnAbruptExit(std::function<void()> action);
