#pragma once

class QWidget;

// What a top-level window tells the window manager about itself, beyond what Qt says.

// The window can be neither moved nor resized by the window manager (its Alt+drag, its move
// and size commands). Call it before every show, as SkipTaskbar. A no-op where not supported.
void ForbidMoveResize(QWidget *window);

// Puts a mapped window onto the workspace the user is on, unless it is on all of them.
// A no-op where not supported.
void MoveToCurrentWorkspace(QWidget *window);
