#pragma once

#include <functional>

class QWidget;

// What a top-level window tells the window manager about itself, beyond what Qt says.

// The window can be neither moved nor resized by the window manager (its Alt+drag, its move
// and size commands). Call it before every show, as SkipTaskbar. A no-op where not supported.
void ForbidMoveResize(QWidget *window);

// Puts a mapped window onto the workspace the user is on, unless it is on all of them.
// A no-op where not supported.
void MoveToCurrentWorkspace(QWidget *window);

// Gives a mapped window the keyboard and puts it in front because the user asked for it (a
// click on the tray icon, a second start), as a taskbar does: a window manager that holds
// back activation requests of programs the user is not working with (mutter) grants this one.
// False where not supported: the caller then asks as any program does.
bool ActivateForUser(QWidget *window);

// Calls `destroyed` once, from the event loop, when another program destroys the mapped
// window's native window (xdotool windowclose, a killing tool): the program then has no window
// left to be reached by. A no-op where not supported.
void WatchNativeWindowDestroyed(QWidget *window, std::function<void()> destroyed);

// Puts a mapped window in front of the others and gives it the keyboard by asking the
// compositor itself, through its command socket, as the user's own commands do: sway (before
// 1.9) gives a window that asks to be activated the keyboard but leaves it under the floating
// windows over it, and does nothing with a client's requests to restack (X11's configure
// request, EWMH's _NET_RESTACK_WINDOW), nor with xdg-activation beyond the keyboard. False
// where there is no such compositor, or it does not know the window.
bool RaiseThroughCompositor(QWidget *window);
