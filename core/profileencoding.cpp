#include "profileencoding.h"

#include "ansitext.h"

#include <algorithm>

namespace ProfileEncoding {

namespace {

constexpr QByteArrayView Mark("\xEF\xBB\xBF");

// A byte of E0 or above in valid UTF-8 starts a sequence of three or four bytes: every kana
// and kanji is one. CP932 text forms such sequences only by chance (a rare kanji followed by
// exactly two bytes of 80 to BF, again and again), while a Japanese text typed in a UTF-8
// editor is made of them; two-byte sequences alone ("ﾃｽ", C3 BD) stay CP932's.
bool holdsLongSequence(QByteArrayView bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

// Bytes read as UTF-8: valid UTF-8 that CP932 cannot decode whole, or that holds the long
// sequences Japanese UTF-8 is made of.
bool readsAsUtf8(QByteArrayView bytes)
{
    return AnsiText::looksLikeUtf8(bytes)
        && (holdsLongSequence(bytes) || !AnsiText::isCp932(bytes));
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The text of a file of CP932 and UTF-8 lines, as UTF-8 with a byte-order mark; none when
// every line is CP932. Line breaks are the same bytes in both encodings, and no CP932
// character holds one, so the lines are told apart before anything is decoded.
std::optional<QByteArray> mixedAsUtf8(QByteArrayView raw)
{
    QByteArray text(Mark.data(), Mark.size());
    text.reserve(raw.size() * 3 / 2 + Mark.size());
    bool anyUtf8 = false;
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype end = pos;
        while (end < raw.size() && !isLineBreak(raw[end]))
            ++end;
        const QByteArrayView line = raw.sliced(pos, end - pos);
        if (readsAsUtf8(line)) {
            text.append(line);
            anyUtf8 = true;
        } else {
            text.append(AnsiText::fromCp932(line).toUtf8());
        }
        while (end < raw.size() && isLineBreak(raw[end]))
            text.append(raw[end++]);
        pos = end;
    }
    if (!anyUtf8)
        return std::nullopt;
    return text;
}

} // namespace

Content read(const QByteArray &raw)
{
    if (raw.startsWith(Mark))
        return {raw, Encoding::Utf8};
    if (readsAsUtf8(raw))
        return {raw, Encoding::Utf8};
    if (AnsiText::isCp932(raw))
        return {raw, Encoding::Cp932};
    if (std::optional<QByteArray> text = mixedAsUtf8(raw))
        return {*text, Encoding::Utf8};
    return {raw, Encoding::Cp932};
}

std::optional<QByteArray> encode(Encoding encoding, const QString &text)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    if (!AnsiText::toCp932(text, bytes))
        return std::nullopt;
    return bytes;
}

QString decode(Encoding encoding, QByteArrayView bytes)
{
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : AnsiText::fromCp932(bytes);
}

Content toUtf8(const Content &content)
{
    if (content.encoding == Encoding::Utf8)
        return content;
    return {Mark.toByteArray() + AnsiText::fromCp932(content.bytes).toUtf8(), Encoding::Utf8};
}

std::optional<QByteArray> storable(const QByteArray &written, Encoding encoding)
{
    const Content next = read(written);
    if (next.encoding == encoding && next.bytes == written)
        return written;
    if (encoding == Encoding::Cp932)
        return std::nullopt;
    return Mark.toByteArray() + written;
}

} // namespace ProfileEncoding
