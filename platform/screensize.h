#pragma once

// The primary screen's size in pixels, read anew at each call.
int ScreenWidth();
int ScreenHeight();
