#include "ansitext.h"

#include "reusedbuffer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <string>

// The conversions ask iconv's own CP932 one character at a time and keep every answer, in
// tables whose rows are made as they are first needed: a memo of several megabytes converts
// in a tight loop instead of through iconv's per-call machinery, while a start that converts
// only a font name asks about those few characters rather than the whole code space.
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

char16_t utf16Unit(const std::basic_string<char> &utf16)
{
    if (utf16.size() != 2)
        return 0;
    return char16_t(static_cast<unsigned char>(utf16[0])
                    | static_cast<unsigned char>(utf16[1]) << 8);
}

// 65536 entries in 256 rows of 256, each row made (zeroed) when one of its entries is first
// reached. An entry of 0 is a question not asked yet.
template <typename T>
class LazyTable
{
public:
    T &operator[](unsigned index)
    {
        std::unique_ptr<Row> &row = m_rows[index >> 8];
        if (!row)
            row = std::make_unique<Row>();
        return (*row)[index & 0xFF];
    }

private:
    using Row = std::array<T, 256>;
    std::array<std::unique_ptr<Row>, 256> m_rows;
};

class Cp932Tables
{
public:
    // The character of a byte on its own, or 0 (not a character of its own: maybe a lead byte).
    char16_t single(unsigned char b)
    {
        char16_t c = m_single[b];
        if (c == NotAsked) [[unlikely]]
            c = m_single[b] = askSingle(b);
        return c == None ? 0 : c;
    }

    // The character of a lead byte (one that is no character of its own) and a trail byte,
    // or 0 (no such pair).
    char16_t pair(unsigned char lead, unsigned char trail)
    {
        char16_t &entry = m_pairs[lead << 8 | trail];
        char16_t c = entry;
        if (c == NotAsked) [[unlikely]]
            c = entry = askPair(lead, trail);
        return c == None ? 0 : c;
    }

    // The code of a BMP character (one byte, or lead * 256 + trail), or 0 (none). iconv
    // chooses the code of a character that has two (the NEC and IBM rows); a character has
    // a code only where that code decodes back to it, so an encoded text always reads back
    // as it was written.
    std::uint16_t code(char16_t c)
    {
        std::uint16_t &entry = m_codes[c];
        std::uint16_t code = entry;
        if (code == NotAsked) [[unlikely]]
            code = entry = askCode(c);
        return code == None ? 0 : code;
    }

private:
    // Neither answer is a real one: U+FFFF is no character that CP932 has, and 0xFF leads no
    // pair.
    static constexpr std::uint16_t NotAsked = 0;
    static constexpr std::uint16_t None = 0xFFFF;

    static char16_t answer(const std::basic_string<char> &utf16)
    {
        const char16_t c = utf16Unit(utf16);
        return c == 0 || isRawByte(c) ? None : c;
    }

    // The questions to iconv, kept out of the lookups above so that those stay small enough
    // to be inlined into the conversion loops.
    [[gnu::noinline]] char16_t askSingle(unsigned char b)
    {
        const char byte = char(b);
        return b == 0 ? None : answer(m_decoder.convert(&byte, 1));
    }

    [[gnu::noinline]] char16_t askPair(unsigned char lead, unsigned char trail)
    {
        const char bytes[2] = {char(lead), char(trail)};
        return trail == 0 ? None : answer(m_decoder.convert(bytes, 2));
    }

    [[gnu::noinline]] std::uint16_t askCode(char16_t c)
    {
        if (c == 0)
            return None;
        const char unit[2] = {char(c & 0xFF), char(c >> 8)};
        const std::basic_string<char> code = m_encoder.convert(unit, 2);
        if (code.size() == 1) {
            const auto b = static_cast<unsigned char>(code[0]);
            return single(b) == c ? b : None;
        }
        if (code.size() == 2) {
            const auto lead = static_cast<unsigned char>(code[0]);
            const auto trail = static_cast<unsigned char>(code[1]);
            if (single(lead) == 0 && pair(lead, trail) == c)
                return std::uint16_t(lead << 8 | trail);
        }
        return None;
    }

    IconvOne m_decoder{"UTF-16LE", "CP932"};
    IconvOne m_encoder{"CP932", "UTF-16LE"};
    std::array<char16_t, 256> m_single{};
    LazyTable<char16_t> m_pairs;
    LazyTable<std::uint16_t> m_codes;
};

// One set a thread: the memo is encoded on the saving thread while the GUI thread converts
// settings, and the tables fill as they are read.
Cp932Tables &tables()
{
    thread_local Cp932Tables instance;
    return instance;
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

    Cp932Tables &t = tables();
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
        if (const char16_t c = t.single(b)) {
            *dst++ = c;
            ++p;
            continue;
        }
        if (p + 1 < end) {
            if (const char16_t c = t.pair(b, p[1])) {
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
    Cp932Tables *t = nullptr;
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
        const std::uint16_t code = t->code(c);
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

bool toCp932Lines(QStringView text, QByteArray &out)
{
    Cp932Tables *t = nullptr;
    // A character takes at most two bytes, and so does a line break as CR LF.
    char *const begin = ReuseBuffer(out, text.size() * 2);
    char *dst = begin;
    // A kept byte that leads no character of its own reads back as itself only while no byte
    // after it joins it into a pair: held here until the next byte is known.
    const char *keptLead = nullptr;
    bool crJustWritten = false;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == 0)
            continue;
        if (c == u'\n' && crJustWritten) {
            crJustWritten = false;
            continue;
        }
        crJustWritten = false;
        char *const first = dst;
        if (c < 0x80) {
            if (c == u'\r' || c == u'\n') {
                *dst++ = '\r';
                *dst++ = '\n';
                crJustWritten = c == u'\r';
            } else {
                *dst++ = char(c);
            }
        } else {
            if (!t)
                t = &tables();
            if (isRawByte(c)) {
                const auto b = static_cast<unsigned char>(c & 0xFF);
                // A byte below 0x80, or one that is a character of its own, would read back
                // as another character.
                if (b < 0x80 || t->single(b) != 0)
                    return false;
                *dst++ = char(b);
            } else {
                const std::uint16_t code = t->code(c);
                if (code == 0)
                    return false;
                if (code > 0xFF)
                    *dst++ = char(code >> 8);
                *dst++ = char(code & 0xFF);
            }
        }
        if (keptLead
            && t->pair(static_cast<unsigned char>(*keptLead), static_cast<unsigned char>(*first)))
            return false;
        keptLead = isRawByte(c) ? first : nullptr;
    }
    out.truncate(dst - begin);
    return true;
}

void toUtf8Lines(QStringView text, QByteArray &out)
{
    // Without its U+0000 first: a zero between the two halves of a surrogate pair would
    // otherwise leave each half alone.
    QString withoutZeros;
    if (text.contains(QChar(0))) {
        withoutZeros = text.toString();
        withoutZeros.remove(QChar(0));
        text = withoutZeros;
    }
    const QByteArray utf8 = text.toUtf8();
    // A text that begins with U+FEFF would read back without it, taken for a byte-order mark:
    // a mark of its own goes before it.
    const QByteArrayView mark = text.startsWith(QChar::ByteOrderMark) ? "\xEF\xBB\xBF" : "";
    // Each byte grows to at most two: an LF or a CR to CR LF.
    char *const begin = ReuseBuffer(out, mark.size() + utf8.size() * 2);
    char *dst = std::copy(mark.begin(), mark.end(), begin);
    bool crJustWritten = false;
    for (const char b : utf8) {
        if (b == '\n' && crJustWritten) {
            crJustWritten = false;
            continue;
        }
        crJustWritten = b == '\r';
        if (b == '\r' || b == '\n') {
            *dst++ = '\r';
            *dst++ = '\n';
        } else {
            *dst++ = b;
        }
    }
    out.truncate(dst - begin);
}

Cp932Char cp932CharAt(QByteArrayView bytes, qsizetype at)
{
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b < 0x80)
        return {b, 1};
    Cp932Tables &t = tables();
    if (const char16_t c = t.single(b))
        return {c, 1};
    if (at + 1 < bytes.size()) {
        if (const char16_t c = t.pair(b, static_cast<unsigned char>(bytes[at + 1])))
            return {c, 2};
    }
    return {char16_t(RawByteBase + b), 1};
}

bool isKeptByte(QChar c)
{
    return isRawByte(c.unicode());
}

bool joinsKeptByte(char lead, char next)
{
    return tables().pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(next)) != 0;
}

bool looksLikeUtf8(QByteArrayView bytes)
{
    return !isAscii(bytes) && isValidUtf8(bytes);
}

bool isCp932(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return true;
    const QString text = fromCp932(bytes);
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return isRawByte(c.unicode()); });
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
    // A text that begins with U+FEFF would read back without it, taken for a byte-order
    // mark: a mark of its own goes before it.
    if (text.startsWith(QChar::ByteOrderMark))
        return "\xEF\xBB\xBF" + text.toUtf8();
    return text.toUtf8();
}

QByteArrayView utf8Prefix(QByteArrayView bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = qMax<qsizetype>(maxBytes, 0);
    // Back over the continuation bytes of the character that the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.first(end);
}

} // namespace AnsiText
