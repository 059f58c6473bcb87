// The number reader against a reader written another way, from the same rules: leading
// spaces; decimal with an optional sign, within 32 bits; "$", "x", "X", "0x" or "0X" then at
// most eight significant hex digits, as a 32-bit pattern; anything else gives the default.
// And every number written in decimal reads back as itself.
#include "fuzzcheck.h"
#include "strtointdef.h"

#include <QString>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

std::optional<std::int32_t> reference(const QString &text)
{
    // Only ASCII can make a number; anything else in the text leaves none.
    std::string s;
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        s += char(c.unicode());
    }
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size()
                                                             : s.find_first_not_of(' '));
    const auto digitsOnly = [](const std::string &d, int base) {
        return !d.empty() && d.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF"
                                                            : "0123456789")
                                 == std::string::npos;
    };
    std::string hex;
    if (s.starts_with("0x") || s.starts_with("0X"))
        hex = s.substr(2);
    else if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X'))
        hex = s.substr(1);
    else {
        std::string d = s;
        if (d.starts_with('+'))
            d.erase(0, 1);
        const bool negative = d.starts_with('-') && !s.starts_with('+');
        if (negative)
            d.erase(0, 1);
        if (!digitsOnly(d, 10))
            return std::nullopt;
        // Leading zeros cannot overflow the parse; the value is checked in 64 bits below.
        d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
        if (d.size() > 10)
            return std::nullopt;
        std::int64_t value = 0;
        std::from_chars(d.data(), d.data() + d.size(), value);
        if (negative)
            value = -value;
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return std::int32_t(value);
    }
    if (!digitsOnly(hex, 16))
        return std::nullopt;
    hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size()));
    if (hex.size() > 8)
        return std::nullopt;
    std::uint32_t bits = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    return std::int32_t(bits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // Two defaults that no text can give both: the reader gives one of them only without
    // a number.
    const int a = StrToIntDef(text, 17);
    const int b = StrToIntDef(text, -17);
    const std::optional<std::int32_t> expected = reference(text);
    if (expected) {
        FUZZ_CHECK(a == *expected && b == *expected);
    } else {
        FUZZ_CHECK(a == 17 && b == -17);
    }

    // What the settings writer writes, read back.
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, 4);
        FUZZ_CHECK(StrToIntDef(QString::number(value), value ^ 1) == value);
    }
    return 0;
}
