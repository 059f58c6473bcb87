// The memo file on any bytes, and any text the memo can hold: nothing crashes; what is loaded
// has no zero byte and no CR; a text saved and loaded again is the same text, through the
// bytes and through a real file; the bytes kept for an unchanged text load as that text; and a
// file edited once keeps its other bytes.
// Input: the first byte chooses the reading; the rest is a file's bytes, or UTF-16 text.
#include "ansitext.h"
#include "fuzzcheck.h"
#include "fuzzworkdir.h"
#include "memofile.h"

#include <QTemporaryDir>

namespace {

QTemporaryDir *workDir = nullptr;

// Every CR stands before an LF, and every LF after a CR.
bool breaksAreCrLf(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

// A text as the memo holds it: a line break is '\n'; no CR (the editor turns it into a line
// break), no zero (the file cannot hold one), no lone surrogate (not a character). Nor a
// U+FEFF at the start: saved as UTF-8 it is a byte-order mark, which reading drops.
QString memoText(const QByteArray &raw)
{
    QString text(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar &c = text[i];
        const bool pairedHigh = c.isHighSurrogate() && i + 1 < text.size()
                                && text[i + 1].isLowSurrogate();
        if (pairedHigh) {
            ++i;
            continue;
        }
        if (c == u'\r' || c == u'\0' || c.isSurrogate())
            c = u'?';
    }
    if (text.startsWith(QChar(0xFEFF)))
        text[0] = u'?';
    return text;
}

void checkSavedTextLoadsAsItself(const QString &text)
{
    const QByteArray bytes = MemoFile::toBytes(text);
    FUZZ_CHECK(breaksAreCrLf(bytes));
    FUZZ_CHECK(!bytes.contains('\0'));
    FUZZ_CHECK(MemoFile::fromBytes(bytes).text == text);
}

// The file edited once: a letter typed at the start of one of its lines. Saved over the file,
// the text loads as itself, and a file read as CP932 keeps every byte it had, with the
// letter's byte the only one added.
void checkEditKeepsTheOtherBytes(const MemoFile::Content &loaded, unsigned line)
{
    const qsizetype lines = loaded.text.count(u'\n') + 1;
    const qsizetype target = qsizetype(line % lines);
    qsizetype at = 0;
    qsizetype byteAt = 0;
    for (qsizetype i = 0; i < target; ++i) {
        at = loaded.text.indexOf(u'\n', at) + 1;
        byteAt = loaded.bytes.indexOf('\n', byteAt) + 1;
    }
    QString edited = loaded.text;
    edited.insert(at, u'x');
    QByteArray written("a buffer of a save before");
    MemoFile::toBytes(edited, loaded.text, loaded.bytes, written);
    FUZZ_CHECK(breaksAreCrLf(written) && !written.contains('\0'));
    FUZZ_CHECK(MemoFile::fromBytes(written).text == edited);
    if (!loaded.bytes.isEmpty() && !AnsiText::looksLikeUtf8(loaded.bytes))
        FUZZ_CHECK(written == QByteArray(loaded.bytes).insert(byteAt, 'x'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = newFuzzWorkDir();
    return workDir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray raw(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    if (data[0] & 1) {
        // A text typed, pasted or loaded into the memo.
        checkSavedTextLoadsAsItself(memoText(raw));
        return 0;
    }

    // A file's bytes.
    const MemoFile::Content loaded = MemoFile::fromBytes(raw);
    FUZZ_CHECK(!loaded.text.contains(u'\r') && !loaded.text.contains(u'\0'));
    FUZZ_CHECK(breaksAreCrLf(loaded.bytes) && !loaded.bytes.contains('\0'));
    FUZZ_CHECK(MemoFile::fromBytes(loaded.bytes).text == loaded.text);
    checkSavedTextLoadsAsItself(loaded.text);
    checkEditKeepsTheOtherBytes(loaded, data[0] >> 2);

    if (data[0] & 2) {
        // Through a real file: save, then load.
        const QString path = workDir->filePath(QStringLiteral("memo.txt"));
        MemoFile::save(path, loaded.bytes);
        const MemoFile::Content again = MemoFile::load(path);
        FUZZ_CHECK(again.text == loaded.text && again.bytes == loaded.bytes);
    }
    return 0;
}
