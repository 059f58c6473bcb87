#pragma once

#include <QChar>
#include <QColor>

// The numeric field's arithmetic and character filter, free of widgets.

// `value` held to min..max: equal bounds mean no range; the lower bound is tested first.
int ClampToRange(int value, int min, int max);

// a + b and a * b in 32-bit two's complement: they wrap at the limits instead of overflowing.
int WrapAdd(int a, int b);
int WrapMul(int a, int b);

// Whether a typed character may enter the field: a decimal digit; a control character other
// than carriage return; a sign when the selection starts at 0 (whatever the text holds). A
// disabled field refuses printable characters and backspace even then.
bool IsAllowedNumChar(QChar key, int selStart, bool enabled);

// The colour to draw `ink` with on a button face of `face`: `ink` itself where it stands out
// (black on the light faces of the usual palettes), else white on a dark face, black on a light
// one, so that the same shapes can be seen on a dark palette.
QColor InkOn(const QColor &ink, const QColor &face);

// The drag multiplier: 10 with Shift, times 100 with Alt (so 1, 10, 100 or 1000).
int DragMultiplier(bool shift, bool alt);

// The value shown while the pointer is at `y` in a drag that began at `startY` with
// `startValue`: one step of increment x multiplier per `increStep` pixels moved up (down
// lowers), the steps truncated toward zero, everything in 32-bit wrap arithmetic.
// `increStep` is at least 1.
int DragValue(int startValue, int startY, int y, int increStep, int increment, int multiplier);

// The caption size in points of a drag handle `width` pixels wide.
int HandleCaptionPointSize(int width);
