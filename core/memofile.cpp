#include "memofile.h"

#include "ansitext.h"
#include "filewrite.h"
#include "platformerror.h"
#include "reusedbuffer.h"
#include "textcompare.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// U+2028 and U+2029, the editor's two line breaks, are the characters that differ from
// 0x2028 in the last bit only.
bool IsEditorBreak(char16_t c)
{
    return (c & 0xfffe) == 0x2028;
}

// Where the first of them is in `text`, or its size: a memo's text has none, and is read
// through sixteen characters at a time, at the speed of memory.
qsizetype FirstEditorBreak(QStringView text)
{
    const char16_t *const data = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
#ifdef __SSE2__
    const __m128i mask = _mm_set1_epi16(short(0xfffe));
    const __m128i breaks = _mm_set1_epi16(0x2028);
    const auto isBreak = [&](qsizetype from) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        return _mm_cmpeq_epi16(_mm_and_si128(chars, mask), breaks);
    };
    for (; at + 16 <= size; at += 16) {
        if (_mm_movemask_epi8(_mm_or_si128(isBreak(at), isBreak(at + 8))) != 0)
            break;
    }
#endif
    while (at < size && !IsEditorBreak(data[at]))
        ++at;
    return at;
}


// The number of line breaks that are not CR LF already; each grows by one byte.
qsizetype countLoneBreaks(QByteArrayView raw)
{
    qsizetype count = 0;
    const char *p = raw.data();
    const char *end = p + raw.size();
    for (; p < end; ++p) {
        if (*p == '\n')
            ++count;
        else if (*p == '\r') {
            if (p + 1 < end && p[1] == '\n')
                ++p;
            else
                ++count;
        }
    }
    return count;
}

// The bytes with every break as CR LF. No byte of a double-byte CP932 character, and no byte
// inside a UTF-8 sequence, is a CR or an LF, so a byte scan never splits a character.
QByteArray withCrLfBreaks(QByteArrayView raw)
{
    const qsizetype lone = countLoneBreaks(raw);
    if (lone == 0)
        return raw.toByteArray();
    QByteArray out(raw.size() + lone, Qt::Uninitialized);
    char *dst = out.data();
    const char *p = raw.data();
    const char *end = p + raw.size();
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n') {
            *dst++ = '\r';
            *dst++ = '\n';
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
        } else {
            *dst++ = *p;
        }
    }
    return out;
}

// The text of a file that begins with a UTF-16 byte-order mark (Windows Notepad's "Unicode"
// and "Unicode big endian"), or nothing. Such a file is full of zero bytes, so the zero-byte
// rule would cut it to its first character; here the text ends at its first U+0000 instead.
std::optional<QString> fromUtf16(QByteArrayView raw)
{
    std::optional<QStringDecoder::Encoding> encoding;
    if (raw.startsWith("\xff\xfe"))
        encoding = QStringDecoder::Utf16LE;
    else if (raw.startsWith("\xfe\xff"))
        encoding = QStringDecoder::Utf16BE;
    if (!encoding)
        return std::nullopt;
    // The decoder skips the mark itself (only the first one).
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(raw);
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
    // A surrogate without its pair is no character: no file this program writes can hold it,
    // so it is read as the replacement character, which a save then keeps.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// A text's line breaks (CR LF, a lone CR or a lone LF) as the memo's '\n'.
QString withMemoBreaks(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

namespace MemoFile {

Content fromBytes(QByteArrayView raw)
{
    // Its bytes are UTF-16, which this program never writes: a save writes the text as it
    // writes any other (CP932, or UTF-8), and the backup keeps the file as it was.
    if (std::optional<QString> utf16 = fromUtf16(raw)) {
        Content content;
        content.text = withMemoBreaks(*std::move(utf16));
        content.bytes = toBytes(content.text);
        content.exact = false;
        return content;
    }
    Content content;
    // An empty file reads as a null array, whose null data pointer memchr must not get.
    if (const qsizetype zero = raw.indexOf('\0'); zero >= 0) {
        raw = raw.first(zero);
        content.exact = false;
    }
    content.bytes = withCrLfBreaks(raw);
    content.exact = content.exact && content.bytes.size() == raw.size();
    content.text = AnsiText::decode(content.bytes);
    // Every CR now stands before an LF: the pair is the memo's one line break.
    content.text.remove(u'\r');
    return content;
}

QString fromEditorText(QString raw)
{
    const qsizetype first = FirstEditorBreak(raw);
    // A text with no such break (a memo's text already) is handed back as it is, not copied.
    if (first == raw.size())
        return raw;
    QChar *data = raw.data();
    for (qsizetype i = first; i < raw.size(); ++i) {
        if (IsEditorBreak(data[i].unicode()))
            data[i] = u'\n';
    }
    return raw;
}

QByteArray toBytes(const QString &text)
{
    QByteArray bytes;
    toBytes(text, bytes);
    return bytes;
}

void toBytes(QStringView text, QByteArray &out)
{
    // CP932 bytes that happen to be valid UTF-8 (half-width katakana "ﾃｽ" is C3 BD, "ý" in
    // UTF-8) would be read back as another text, and kept bytes FF FE or FE FF first (a text
    // that starts with those two private-use characters, typed or pasted) as UTF-16: such a
    // text is written as UTF-8 instead.
    if (AnsiText::toCp932Lines(text, out) && !AnsiText::looksLikeUtf8(out)
        && !out.startsWith("\xff\xfe") && !out.startsWith("\xfe\xff"))
        return;
    AnsiText::toUtf8Lines(text, out);
}

namespace {

// Where a line of a memo's text and of its file's bytes (breaks as CR LF) begins in each.
struct LineStart
{
    qsizetype index = 0;
    qsizetype offset = 0;
};

// The start of the line that holds the character at `index` of `text` (the text `bytes` read
// as), in each, found by their breaks from whichever end of the text is nearer: an LF byte is
// never part of a double-byte character. False where text and bytes turn out to have
// different numbers of lines on the way.
bool FindLineStart(QStringView text, QByteArrayView bytes, qsizetype index, LineStart &found)
{
    const char *const begin = bytes.data();
    if (index <= text.size() / 2) {
        LineStart line;
        for (;;) {
            const qsizetype textBreak = text.indexOf(u'\n', line.index);
            const char *const byteBreak = static_cast<const char *>(
                std::memchr(begin + line.offset, '\n', bytes.size() - line.offset));
            if ((textBreak < 0) != (byteBreak == nullptr))
                return false;
            if (textBreak < 0 || index <= textBreak) {
                found = line;
                return true;
            }
            line = {textBreak + 1, byteBreak + 1 - begin};
        }
    }
    qsizetype textEnd = text.size();
    qsizetype byteEnd = bytes.size();
    for (;;) {
        const qsizetype textBreak = textEnd > 0 ? text.lastIndexOf(u'\n', textEnd - 1) : -1;
        const char *const byteBreak =
            static_cast<const char *>(::memrchr(begin, '\n', size_t(byteEnd)));
        if ((textBreak < 0) != (byteBreak == nullptr))
            return false;
        if (textBreak < 0) {
            found = {};
            return true;
        }
        if (textBreak < index) {
            found = {textBreak + 1, byteBreak + 1 - begin};
            return true;
        }
        textEnd = textBreak;
        byteEnd = byteBreak - begin;
    }
}

// The offset in `bytes` of the character at `index` of `text`, read from the start of its
// line; -1 where the characters read are not the text's.
qsizetype Cp932Offset(QStringView text, QByteArrayView bytes, LineStart line, qsizetype index)
{
    qsizetype at = line.offset;
    for (qsizetype i = line.index; i < index; ++i) {
        if (at >= bytes.size())
            return -1;
        const AnsiText::Cp932Char c = AnsiText::cp932CharAt(bytes, at);
        if (c.c != text[i].unicode())
            return -1;
        at += c.length;
    }
    return at;
}

// The last character of `text` that a save writes (a U+0000 is left out), or none.
QChar LastWritten(QStringView text)
{
    for (qsizetype i = text.size(); i > 0; --i) {
        if (text[i - 1] != QChar(0))
            return text[i - 1];
    }
    return {};
}

// Where `text` as CP932 bytes keeps the file's own `oldBytes` (of `oldText`): their first
// `head` bytes and those from `tail` on, with `changed` between.
struct KeptBytes
{
    qsizetype head = 0;
    qsizetype tail = 0;
    QByteArray changed;
};

// Nothing where the bytes cannot be kept: the old file is UTF-8, the changed part has no CP932
// form, or a kept byte would join a new neighbour.
std::optional<KeptBytes> PlanKeptBytes(QStringView text, const QString &oldText,
                                       QByteArrayView oldBytes)
{
    if (oldBytes.isEmpty() || AnsiText::looksLikeUtf8(oldBytes))
        return std::nullopt;
    const qsizetype prefix = TextCompare::CommonLength(text, oldText, false);
    const qsizetype suffix = std::min(TextCompare::CommonLength(text, oldText, true),
                                      std::min(text.size(), oldText.size()) - prefix);
    const QStringView middle = text.sliced(prefix, text.size() - prefix - suffix);
    // A CR in the text joins the LF after it into one break, whichever part that LF is in.
    if (middle.contains(u'\r'))
        return std::nullopt;
    const qsizetype oldEnd = oldText.size() - suffix;
    LineStart headLine, tailLine;
    if (!FindLineStart(oldText, oldBytes, prefix, headLine)
        || !FindLineStart(oldText, oldBytes, oldEnd, tailLine))
        return std::nullopt;
    KeptBytes kept;
    kept.head = Cp932Offset(oldText, oldBytes, headLine, prefix);
    kept.tail = Cp932Offset(oldText, oldBytes, tailLine, oldEnd);
    if (kept.head < 0 || kept.tail < kept.head)
        return std::nullopt;
    if (!AnsiText::toCp932Lines(middle, kept.changed))
        return std::nullopt;
    const QByteArrayView before = oldBytes.first(kept.head);
    const QByteArrayView after = oldBytes.sliced(kept.tail);
    // A kept byte reads back as itself only while the byte after it leads no pair with it.
    const QByteArrayView next = kept.changed.isEmpty() ? after : QByteArrayView(kept.changed);
    if (prefix > 0 && AnsiText::isKeptByte(text[prefix - 1]) && !next.isEmpty()
        && AnsiText::joinsKeptByte(before.back(), next.front()))
        return std::nullopt;
    if (!kept.changed.isEmpty() && !after.isEmpty() && AnsiText::isKeptByte(LastWritten(middle))
        && AnsiText::joinsKeptByte(kept.changed.back(), after.front()))
        return std::nullopt;
    return kept;
}

// Read back as UTF-8 or UTF-16 they would be another text.
bool ReadsBackAsCp932(const QByteArray &bytes)
{
    return !AnsiText::looksLikeUtf8(bytes) && !bytes.startsWith("\xff\xfe")
        && !bytes.startsWith("\xfe\xff");
}

} // namespace

void toBytes(QStringView text, const QString &oldText, QByteArrayView oldBytes, QByteArray &out)
{
    if (const std::optional<KeptBytes> kept = PlanKeptBytes(text, oldText, oldBytes)) {
        const QByteArrayView before = oldBytes.first(kept->head);
        const QByteArrayView after = oldBytes.sliced(kept->tail);
        char *dst = ReuseBuffer(out, before.size() + kept->changed.size() + after.size());
        for (const QByteArrayView part : {before, QByteArrayView(kept->changed), after}) {
            if (!part.isEmpty())
                std::memcpy(dst, part.data(), part.size());
            dst += part.size();
        }
        if (ReadsBackAsCp932(out))
            return;
    }
    toBytes(text, out);
}

void toBytesOver(QStringView text, const QString &oldText, QByteArray &bytes)
{
    if (const std::optional<KeptBytes> kept = PlanKeptBytes(text, oldText, bytes)) {
        // The bytes after the change move to their new place, and the change goes before them.
        const qsizetype after = bytes.size() - kept->tail;
        const qsizetype size = kept->head + kept->changed.size() + after;
        if (size > bytes.size())
            bytes.resize(size);
        char *data = bytes.data();
        if (after > 0)
            std::memmove(data + kept->head + kept->changed.size(), data + kept->tail, after);
        if (!kept->changed.isEmpty())
            std::memcpy(data + kept->head, kept->changed.constData(), kept->changed.size());
        bytes.resize(size);
        if (ReadsBackAsCp932(bytes))
            return;
    }
    toBytes(text, bytes);
}

bool exists(const QString &fileName)
{
    // Only a regular file: a folder is no memo file, and opening a pipe would block.
    return QFileInfo(fileName).isFile();
}

namespace {

// A memo that the machine's memory cannot hold: refused before it is decoded (memorybudget.h).
[[noreturn]] void throwTooLarge(const QString &fileName, qint64 cost, qint64 memory)
{
    constexpr qint64 megabyte = 1 << 20;
    throw EPlatformError(
        u"ファイル %1 は大きすぎて、このコンピューターのメモリには読み込めません"_s.arg(fileName),
        u"読み込むには約 %1 MB のメモリが要りますが、使えるのは約 %2 MB です"_s
            .arg((cost + megabyte - 1) / megabyte)
            .arg(memory / megabyte));
}

} // namespace

Content load(const QString &fileName, qsizetype capacity, std::optional<qint64> memory)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EPlatformError(u"ファイル %1 は開けません"_s.arg(fileName), file.errorString());
    // What the file costs at the least, before a byte is read; then what its lines add.
    if (const qint64 least = MemoryBudget::LeastLoadCost(file.size()); memory && least > *memory)
        throwTooLarge(fileName, least, *memory);
    QByteArray raw;
    try {
        raw = file.readAll();
    } catch (const std::bad_alloc &) {
        throwTooLarge(fileName, MemoryBudget::LeastLoadCost(file.size()), memory.value_or(0));
    }
    if (file.error() != QFileDevice::NoError)
        throw EPlatformError(u"ファイル %1 は開けません"_s.arg(fileName), file.errorString());
    if (memory) {
        const qint64 cost = MemoryBudget::LoadCost(raw.size(), MemoryBudget::LinesOf(raw));
        if (cost > *memory)
            throwTooLarge(fileName, cost, *memory);
    }
    Content content = fromBytes(raw);
    if (content.text.size() > capacity)
        throw EPlatformError(u"文字列の大きさが メモ の制限を越えました"_s);
    return content;
}

namespace {

void throwOnFailure(const QString &fileName, const FileWrite::Result &result)
{
    switch (result.failure) {
    case FileWrite::Failure::None:
        return;
    case FileWrite::Failure::Create:
        throw EPlatformError(u"ファイル %1 を作成できません"_s.arg(fileName), result.reason);
    case FileWrite::Failure::Write:
        throw EPlatformError(u"ストリームへの書き込みエラー"_s, result.reason);
    }
}

} // namespace

void save(const QString &fileName, const QByteArray &bytes)
{
    throwOnFailure(fileName, FileWrite::replace(fileName, bytes));
}

Replaced saveExchanging(const QString &fileName, const QByteArray &bytes, FileStamp *unsynced,
                        const FileStamp &known)
{
    const FileWrite::Result result = FileWrite::exchange(fileName, bytes, known);
    if (unsynced && !result.ok())
        *unsynced = result.stamp;
    throwOnFailure(fileName, result);
    return {result.stamp, result.displaced};
}

} // namespace MemoFile
