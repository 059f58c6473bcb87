#pragma once

#include <QRect>
#include <QString>

struct TMemoSettings;

// The colour value of the Windows toolkit: red + green * 256 + blue * 65536 in 32 bits, the
// parts neither masked nor limited (a part above 255 carries into the next byte).
int RGB2COLOR(int R, int G, int B);

// A part of a colour value: kind 1 red, 2 green, 3 blue (truncating division), else 0.
int Color2RGB(int Color, int Kind);

// Clips the window's position, then its size, to the screen. Compared in 64 bits, so values
// near the 32-bit limits clip as their true sums say instead of wrapping around. A screen of
// no width or height (none is known) clips nothing.
void ClipToScreen(TMemoSettings &settings, int screenWidth, int screenHeight);

// The window's bounds as the X server can take them (16-bit positions, sizes 1..32767).
QRect WindowBounds(const TMemoSettings &settings);

// The autosave interval in milliseconds: SAVE * 1000, 0 (no ticks) for 0 and below, and at
// most the longest interval a timer takes.
int AutosaveMilliseconds(int save);

// The face name the font takes: at most its first 31 bytes, cut at a character boundary.
QString FontFaceName(const QString &name);

// Red, green and blue of a colour value; bits above the blue part are ignored.
struct Rgb { int red, green, blue; };
Rgb ColorParts(int color);
