#include "profileencoding.h"

#include "ansitext.h"

namespace ProfileEncoding {

namespace {

constexpr QByteArrayView Mark("\xEF\xBB\xBF");

// Bytes that only UTF-8 reads as a text: valid UTF-8 that CP932 cannot decode whole.
bool onlyUtf8(QByteArrayView bytes)
{
    return AnsiText::looksLikeUtf8(bytes) && !AnsiText::isCp932(bytes);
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
        if (onlyUtf8(line)) {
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
    if (AnsiText::isCp932(raw))
        return {raw, Encoding::Cp932};
    if (AnsiText::looksLikeUtf8(raw))
        return {raw, Encoding::Utf8};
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
