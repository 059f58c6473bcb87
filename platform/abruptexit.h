#pragma once

#include <functional>

// Runs `action` on the GUI thread when the window system's connection ends the program past
// its shutdown, while the action is set. Qt does so when its X server goes away (a session
// that ends without asking its programs first, Xwayland stopped with the compositor, a
// crash): it calls exit(), the event loop never returns and the program's own shutdown never
// runs; the action then runs first thing in exit(), before any static object of the program
// or of its libraries is destroyed (of the GUI thread's thread_local objects, those made after
// the first call are gone by then). Run natively on Wayland, Qt warns that the connection
// broke and then calls _exit(), which runs nothing: the action runs on that warning, and the
// thread that warned waits for it. Call on the GUI thread, once a QCoreApplication exists; an
// empty action unsets it.
void OnAbruptExit(std::function<void()> action);
