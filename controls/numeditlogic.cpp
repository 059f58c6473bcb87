#include "numeditlogic.h"

#include <cstdint>
#include <cstdlib>

int ClampToRange(int value, int min, int max)
{
    if (min == max)
        return value;
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

// Unsigned arithmetic is modular; converting back to int is modular too since C++20.
int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int WrapMul(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

bool IsAllowedNumChar(QChar key, int selStart, bool enabled)
{
    const char16_t code = key.unicode();
    bool allowed;
    if (code >= u'0' && code <= u'9')
        allowed = true;
    else if (code >= 32)
        allowed = false;
    else
        allowed = code != 13;

    if ((code == u'+' || code == u'-') && selStart == 0)
        allowed = true;

    // Tested last so that it overrides the sign rule too. Control codes other than 8 still pass in
    // a disabled field.
    if (!enabled && allowed && (code >= 32 || code == 8))
        allowed = false;
    return allowed;
}

QColor InkOn(const QColor &ink, const QColor &face)
{
    // Lightness apart by at least a quarter of its range: black on a face of 64 or more, and
    // red (127) on every face but a mid grey.
    constexpr int Apart = 64;
    if (std::abs(ink.lightness() - face.lightness()) >= Apart)
        return ink;
    return face.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

int DragMultiplier(bool shift, bool alt)
{
    int multiplier = shift ? 10 : 1;
    if (alt)
        multiplier *= 100;
    return multiplier;
}

int DragValue(int startValue, int startY, int y, int increStep, int increment, int multiplier)
{
    // Pointer positions are small, but a wrapped difference keeps even absurd ones defined.
    const int steps = WrapAdd(startY, WrapMul(y, -1)) / increStep;
    // With increStep 10, increment 5 and multiplier 10, a move from 100 up to 79 is 21 / 10 = 2
    // steps and adds 100.
    return WrapAdd(WrapMul(WrapMul(steps, increment), multiplier), startValue);
}

int HandleCaptionPointSize(int width)
{
    // Dividing first keeps the size odd and steady over 6 pixels: widths 12 to 17 all give 5.
    return width / 6 * 2 + 1;
}
