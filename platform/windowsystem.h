#pragma once

// The window system Qt talks to. Only X11 lets a window put itself at a position of its own
// and stay off the taskbar; a Wayland session's Xwayland gives both.

// Before the application object is made: run on X11 wherever an X server may be reached
// (DISPLAY set, as Xwayland sets it), with Wayland as the fallback when it cannot be. A
// user's own QT_QPA_PLATFORM stands.
void PreferX11WindowSystem();

// Once the application object exists: says once, on stderr, what the window system in use
// cannot do for the memo.
void ReportWindowSystemLimits();
