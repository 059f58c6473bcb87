/*
 * Tries the hexadecimal forms first and decimal otherwise; either loop gives `def` at the first
 * character that is no digit of its form.
 */
#include "strtointdef.h"

#include <cstdint>
#include <limits>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

bool isDecimalDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

int StrToIntDef(QStringView text, int def)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    text = text.mid(i);
    if (text.isEmpty())
        return def;

    qsizetype hexStart = -1;
    if (text[0] == u'$' || text[0] == u'x' || text[0] == u'X')
        hexStart = 1;
    else if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        hexStart = 2;

    if (hexStart > 0) {
        const QStringView digits = text.mid(hexStart);
        if (digits.isEmpty())
            return def;
        std::uint32_t value = 0;
        int significant = 0;
        for (QChar c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return def;
            // Leading zeros don't count: "$00000000FF" has two significant digits and gives 255. A
            // ninth significant digit would shift the first one out of the 32 bits.
            if (significant > 0 || d != 0)
                ++significant;
            if (significant > 8)
                return def;
            value = value << 4 | std::uint32_t(d);
        }
        return static_cast<std::int32_t>(value);
    }

    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return def;
    std::int64_t value = 0;
    for (QChar c : text) {
        if (!isDecimalDigit(c))
            return def;
        value = value * 10 + (c.unicode() - '0');
        // One past the maximum is let through here, as the sign is not applied yet: "-2147483648"
        // needs it, while "2147483648" is turned down after the loop. Checking at each digit also
        // keeps a long run of digits from overflowing the 64 bits.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return def;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return def;
    return static_cast<int>(value);
}
