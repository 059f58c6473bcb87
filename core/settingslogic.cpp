#include "settingslogic.h"

#include "ansitext.h"
#include "memosettings.h"

#include <QtGlobal>

#include <cstdint>
#include <limits>

int RGB2COLOR(int R, int G, int B)
{
    const std::uint32_t value = std::uint32_t(R) + std::uint32_t(G) * 256u
                                + std::uint32_t(B) * 65536u;
    return static_cast<std::int32_t>(value);
}

int Color2RGB(int Color, int Kind)
{
    switch (Kind) {
    case 1: return Color % 256;
    case 2: return (Color / 256) % 256;
    case 3: return Color / 65536;
    default: return 0;
    }
}

void ClipToScreen(TMemoSettings &s, int screenWidth, int screenHeight)
{
    // A screen of no size is no screen to clip to (a display without an active output): the
    // settings stay as the user chose them.
    if (screenWidth <= 0 || screenHeight <= 0)
        return;
    const std::int64_t sw = screenWidth;
    const std::int64_t sh = screenHeight;
    if (s.Left >= sw - 100)
        s.Left = int(sw - 101);
    if (s.Top >= sh - 100)
        s.Top = int(sh - 101);
    // With the position clipped, sw - Left - 1 always fits in 32 bits here.
    if (std::int64_t(s.Left) + s.W >= sw)
        s.W = int(sw - s.Left - 1);
    if (std::int64_t(s.Top) + s.H >= sh)
        s.H = int(sh - s.Top - 1);
}

QRect WindowBounds(const TMemoSettings &s)
{
    constexpr int coordMin = std::numeric_limits<std::int16_t>::min();
    constexpr int coordMax = std::numeric_limits<std::int16_t>::max();
    return QRect(qBound(coordMin, s.Left, coordMax), qBound(coordMin, s.Top, coordMax),
                 qBound(1, s.W, coordMax), qBound(1, s.H, coordMax));
}

int AutosaveMilliseconds(int save)
{
    const std::int64_t ms = std::int64_t(save) * 1000;
    if (ms <= 0)
        return 0;
    return int(qMin<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

QString FontFaceName(const QString &name)
{
    constexpr qsizetype maxBytes = 31;
    QByteArray cp932;
    if (AnsiText::toCp932(name, cp932)) {
        if (cp932.size() <= maxBytes)
            return name;
        QString cut = AnsiText::fromCp932(QByteArrayView(cp932).first(maxBytes));
        // A double-byte character cut in two leaves its lead byte kept raw: drop it.
        if (!cut.isEmpty() && (cut.back().unicode() & 0xFF00) == 0xF700
            && !(name.size() >= cut.size() && name[cut.size() - 1] == cut.back()))
            cut.chop(1);
        return cut;
    }
    const QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= maxBytes)
        return name;
    return QString::fromUtf8(AnsiText::utf8Prefix(utf8, maxBytes));
}

Rgb ColorParts(int color)
{
    const auto bits = std::uint32_t(color);
    return {int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF)};
}
