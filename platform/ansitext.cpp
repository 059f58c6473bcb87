#include "ansitext.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <vector>

// The conversions run through tables that are read out of iconv's CP932 once, on first use:
// a memo of several megabytes then converts in a tight loop instead of through iconv's
// per-call machinery, and the mapping stays iconv's own.
namespace {

constexpr char16_t RawByteBase = 0xF700;

bool isRawByte(char16_t c) { return (c & 0xFF00) == RawByteBase; }

// One character converted by iconv, or 0 when it has no single counterpart.
class IconvOne
{
public:
    IconvOne(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~IconvOne() { if (m_cd != iconv_t(-1)) iconv_close(m_cd); }
    IconvOne(const IconvOne &) = delete;
    IconvOne &operator=(const IconvOne &) = delete;

    // Converts `in` whole; the output, or empty when iconv refuses or stops short.
    std::basic_string<char> convert(const char *in, size_t length)
    {
        if (m_cd == iconv_t(-1))
            return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char out[16];
        char *src = const_cast<char *>(in);
        char *dst = out;
        size_t srcLeft = length;
        size_t dstLeft = sizeof out;
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1) || srcLeft != 0)
            return {};
        // Flush any pending shift state; CP932 has none, but the call is cheap.
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
            return {};
        return std::basic_string<char>(out, dst - out);
    }

private:
    iconv_t m_cd;
};

struct Cp932Tables
{
    // Single bytes: their character, or 0 (not a character of its own). Byte 0 maps to 0 too.
    std::array<char16_t, 256> single{};
    // Lead bytes: index into `pairs`, or -1.
    std::array<int, 256> leadIndex{};
    // Per lead byte, per trail byte: the character, or 0 (no such pair).
    std::vector<std::array<char16_t, 256>> pairs;
    // Per BMP character: its code (one byte, or lead * 256 + trail), or 0 (none). Only
    // characters that decode back to themselves are here, so an encoded text always reads
    // back as it was written.
    std::vector<std::uint16_t> encode;
};

char16_t utf16Unit(const std::basic_string<char> &utf16)
{
    if (utf16.size() != 2)
        return 0;
    return char16_t(static_cast<unsigned char>(utf16[0])
                    | static_cast<unsigned char>(utf16[1]) << 8);
}

std::unique_ptr<Cp932Tables> buildTables()
{
    auto t = std::make_unique<Cp932Tables>();
    t->leadIndex.fill(-1);
    IconvOne decoder("UTF-16LE", "CP932");
    IconvOne encoder("CP932", "UTF-16LE");

    for (int b = 1; b < 256; ++b) {
        const char byte = char(b);
        const char16_t c = utf16Unit(decoder.convert(&byte, 1));
        if (c != 0 && !isRawByte(c)) {
            t->single[b] = c;
            continue;
        }
        // A byte that decodes to nothing alone may lead a pair.
        std::array<char16_t, 256> row{};
        bool any = false;
        for (int trail = 1; trail < 256; ++trail) {
            const char pair[2] = {byte, char(trail)};
            const char16_t pc = utf16Unit(decoder.convert(pair, 2));
            if (pc != 0 && !isRawByte(pc)) {
                row[trail] = pc;
                any = true;
            }
        }
        if (any) {
            t->leadIndex[b] = int(t->pairs.size());
            t->pairs.push_back(row);
        }
    }

    // iconv chooses the code of a character that has two (the NEC and IBM rows); ask it.
    t->encode.assign(0x10000, 0);
    auto addEncoding = [&](char16_t c) {
        if (t->encode[c] != 0)
            return;
        const char unit[2] = {char(c & 0xFF), char(c >> 8)};
        const std::basic_string<char> code = encoder.convert(unit, 2);
        if (code.size() == 1)
            t->encode[c] = static_cast<unsigned char>(code[0]);
        else if (code.size() == 2)
            t->encode[c] = std::uint16_t(static_cast<unsigned char>(code[0]) << 8
                                         | static_cast<unsigned char>(code[1]));
    };
    for (char16_t c : t->single)
        if (c != 0)
            addEncoding(c);
    for (const auto &row : t->pairs)
        for (char16_t c : row)
            if (c != 0)
                addEncoding(c);
    return t;
}

const Cp932Tables &tables()
{
    static const std::unique_ptr<Cp932Tables> instance = buildTables();
    return *instance;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += length;
    }
    return true;
}

} // namespace

namespace AnsiText {

QString fromCp932(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());

    const Cp932Tables &t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *dst++ = b;
            ++p;
            continue;
        }
        if (const char16_t c = t.single[b]) {
            *dst++ = c;
            ++p;
            continue;
        }
        const int lead = t.leadIndex[b];
        if (lead >= 0 && p + 1 < end) {
            if (const char16_t c = t.pairs[lead][p[1]]) {
                *dst++ = c;
                p += 2;
                continue;
            }
        }
        // An undecodable byte (or a lead byte cut off at the end) is kept as it is.
        *dst++ = char16_t(RawByteBase + b);
        ++p;
    }
    out.truncate(dst - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

bool toCp932(const QString &text, QByteArray &out)
{
    const Cp932Tables *t = nullptr;
    bool keptRawBytes = false;
    QByteArray result(text.size() * 2, Qt::Uninitialized);
    char *dst = result.data();
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (isRawByte(c)) {
            *dst++ = char(c & 0xFF);
            keptRawBytes = true;
            continue;
        }
        if (!t)
            t = &tables();
        const std::uint16_t code = t->encode[c];
        if (code == 0)
            return false;
        if (code > 0xFF)
            *dst++ = char(code >> 8);
        *dst++ = char(code & 0xFF);
    }
    result.truncate(dst - result.data());
    // A kept byte can join the byte after it into another character (a lone lead byte before
    // a character whose code differs from the one the file had), and a private-use character
    // that did not come from a file can stand for a byte such as LF or zero: such a text has
    // no CP932 form that reads back as itself.
    if (keptRawBytes && fromCp932(result) != text)
        return false;
    out = std::move(result);
    return true;
}

bool looksLikeUtf8(QByteArrayView bytes)
{
    return !isAscii(bytes) && isValidUtf8(bytes);
}

QString decode(QByteArrayView bytes)
{
    if (looksLikeUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromCp932(bytes);
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    // CP932 bytes that happen to be valid UTF-8 (half-width katakana "ﾃｽ" is C3 BD, "ý" in
    // UTF-8) would be read back as another text: such a text is written as UTF-8 instead.
    if (toCp932(text, bytes) && !looksLikeUtf8(bytes))
        return bytes;
    return text.toUtf8();
}

} // namespace AnsiText
