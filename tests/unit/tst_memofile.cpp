// The memo file: reading, writing and whole-file replacement.
#include "ansitext.h"
#include "memofile.h"
#include "platformerror.h"

#include "../support/scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

using namespace Qt::StringLiterals;

using ScratchFiles::FileSizeLimit;
using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

namespace {

// The message of the platform error that `operation` throws, or "(no error)".
template <typename Operation>
QString errorOf(Operation operation)
{
    // Only EPlatformError is turned into text. Any other exception passes through and fails the
    // test instead of being taken for a message.
    try {
        operation();
    } catch (const EPlatformError &error) {
        return error.message();
    }
    return u"(no error)"_s;
}

// Every double-byte kana and kanji of CP932 that is the code a save writes for its character
// (the NEC and IBM rows hold duplicates, which a save writes as one of the two), in lines.
QByteArray cp932KanaAndKanji()
{
    QByteArray file;
    int inLine = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // Bytes 0xA0 to 0xDF do not begin a pair; the half-width katakana among them are added one
        // by one at the end.
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            // 0x7F is never a second byte in CP932.
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const QString decoded = AnsiText::fromCp932(QByteArrayView(pair, 2));
            QByteArray encoded;
            // A pair is left out if it does not decode to one character, if it lands in U+F700 to
            // U+F7FF, where undecodable bytes are kept, or if it does not encode back to itself.
            // The order matters: the size is checked before the first character is read, and
            // encoded is filled before it is compared.
            if (decoded.size() != 1 || (decoded[0].unicode() & 0xFF00) == 0xF700
                || !AnsiText::toCp932(decoded, encoded) || encoded != QByteArrayView(pair, 2))
                continue;
            file.append(pair, 2);
            // A line takes 40 pairs, 80 bytes, and its break comes after a whole pair. CR LF is
            // what a save writes, so the file can come back byte for byte.
            if (++inLine == 40) {
                file.append("\r\n");
                inLine = 0;
            }
        }
    }
    // The half-width katakana, one byte each.
    for (int single = 0xA1; single <= 0xDF; ++single)
        file.append(char(single));
    return file;
}

} // namespace

class TestMemoFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void neverWritesAZeroByte_data();
    void neverWritesAZeroByte();
    void editKeepsTheFilesOtherBytes_data();
    void editKeepsTheFilesOtherBytes();
    void cp932FileRoundTripsByteForByte();
    void loadsFromDisk();
    void loadFailures_data();
    void loadFailures();
    void loadWithinMemory_data();
    void loadWithinMemory();
    void saveReplacesWholeFile();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();

private:
    // Owns the scratch folder, which is deleted with everything in it when this is replaced or
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_memo;
    QString m_backup;
};

// Qt Test calls this before every test function and data row, so each begins in an empty folder
// without a memo.txt. A folder or read-only file made by one row cannot reach the next.
void TestMemoFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_memo = m_dir->filePath(u"memo.txt"_s);
    m_backup = m_dir->filePath(u"backup.txt"_s);
}

// The file's bytes, the memo's text, and the bytes that a save of that text writes.
void TestMemoFile::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("empty file") << QByteArray() << QString() << QByteArray();
    QTest::newRow("no break after the last line") << QByteArray("a\r\nb") << u"a\nb"_s
                                                   << QByteArray("a\r\nb");
    QTest::newRow("break after the last line") << QByteArray("a\r\n") << u"a\n"_s
                                                << QByteArray("a\r\n");
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << u"a\nb\n"_s << QByteArray("a\r\nb\r\n");
    // Only CR followed by LF is one break. In the other order LF and CR each count.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << u"a\n\nb"_s
                                         << QByteArray("a\r\n\r\nb");
    // The first CR stands alone, and the second belongs to the LF.
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << u"a\n\nb"_s
                                            << QByteArray("a\r\n\r\nb");
    // CR LF, LF and CR in a row: three breaks, each saved as CR LF.
    QTest::newRow("only breaks") << QByteArray("\r\n\n\r") << u"\n\n\n"_s
                                 << QByteArray("\r\n\r\n\r\n");
    // The length is given because the constructor would otherwise stop at the zero byte itself.
    // What follows that byte is not in the text, so a save does not write it back.
    QTest::newRow("zero byte ends the text") << QByteArray("ab\0cd\r\n", 7) << u"ab"_s
                                             << QByteArray("ab");
    QTest::newRow("zero byte first") << QByteArray("\0ab", 3) << QString() << QByteArray();
    // Two-byte characters, one-byte katakana and both kinds of break in one file. The characters
    // keep their bytes, and just the lone LF changes.
    QTest::newRow("CP932 kana and kanji")
        << QByteArray("\x8a\xbf\x8e\x9a\r\n\x82\xa9\x82\xc8\n\xb6\xc5")
        << u"漢字\nかな\nｶﾅ"_s << QByteArray("\x8a\xbf\x8e\x9a\r\n\x82\xa9\x82\xc8\r\n\xb6\xc5");
    // Second bytes that are ASCII letters and signs are part of their character.
    QTest::newRow("CP932 second byte 0x5C")
        << QByteArray("\x83\x5c\x95\x5c\r\n") << u"ソ表\n"_s << QByteArray("\x83\x5c\x95\x5c\r\n");
    // 0x82 begins a pair, but LF cannot complete one. The byte is kept as U+F782, that is 0xF700 +
    // 0x82, and saved as 0x82 again, so the line break is not swallowed.
    QTest::newRow("CP932 lead byte before LF keeps the break")
        << QByteArray("a\x82\nb") << u"a"_s + QChar(0xF782) + u"\nb"_s
        << QByteArray("a\x82\r\nb");
    // The same byte before the end of the text: it is kept, and the zero byte still ends the text.
    QTest::newRow("CP932 lead byte before the zero byte")
        << QByteArray("a\x82\0b", 4) << u"a"_s + QChar(0xF782) << QByteArray("a\x82");
    // Hangul is outside CP932, so the save stays UTF-8 and only the break changes.
    QTest::newRow("UTF-8 text") << u"한글\n漢字"_s.toUtf8() << u"한글\n漢字"_s
                                << u"한글\r\n漢字"_s.toUtf8();
    // Windows Notepad's "Unicode" files: read as UTF-16, saved as any text is.
    QTest::newRow("UTF-16 LE with its mark")
        << QByteArray("\xff\xfe\x22\x6f\x57\x5b\r\0\n\0a\0\r\0b\0", 16) << u"漢字\na\nb"_s
        << QByteArray("\x8a\xbf\x8e\x9a\r\na\r\nb");
    // The last four bytes are a surrogate pair, one character. As neither it nor the Hangul exists
    // in CP932, the save writes UTF-8.
    QTest::newRow("UTF-16 BE with its mark, beyond CP932")
        << QByteArray("\xfe\xff\xd5\x5c\0\n\xd8\x3d\xde\x00", 10) << u"한\n😀"_s
        << u"한\r\n😀"_s.toUtf8();
    // Half of each ASCII character is a zero byte here, so only a whole zero unit ends the text.
    // The literal is split because the a would otherwise be read as another digit of the \xfe
    // escape.
    QTest::newRow("UTF-16 ends at U+0000") << QByteArray("\xff\xfe" "a\0\0\0b\0", 8) << u"a"_s
                                           << QByteArray("a");
    // Only the first mark is taken off; the second is text, U+FEFF. The save writes it with a mark
    // of its own in front, since the next load would take a single one for the mark and drop the
    // character.
    QTest::newRow("UTF-16 mark twice") << QByteArray("\xff\xfe\xff\xfe" "a\0", 6)
                                       << u"\uFEFFa"_s << QByteArray("\xef\xbb\xbf\xef\xbb\xbf" "a");
    QTest::newRow("UTF-16 mark alone") << QByteArray("\xff\xfe") << QString() << QByteArray();
    // A lone surrogate, which no file of this program can hold, reads as U+FFFD.
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xfe\xff\xd5\x5c\0\r\xd8\x3d", 8) << u"한\n\uFFFD"_s
        << u"한\r\n\uFFFD"_s.toUtf8();
}

void TestMemoFile::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);

    // Content.bytes is not the input: it holds what a save of the text would write, with CR LF
    // breaks and the encoding chosen anew.
    const MemoFile::Content content = MemoFile::fromBytes(file);
    QCOMPARE(content.text, text);
    QCOMPARE(content.bytes, saved);
    // What a save writes loads as the same text.
    QCOMPARE(MemoFile::fromBytes(content.bytes).text, text);
}

void TestMemoFile::writes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty memo, zero bytes") << QString() << QByteArray();
    QTest::newRow("nothing added after the last line") << u"a\nb"_s << QByteArray("a\r\nb");
    QTest::newRow("break after the last line kept") << u"a\n\n"_s << QByteArray("a\r\n\r\n");
    QTest::newRow("CP932") << u"■トレイ\n　左"_s
                           << QByteArray("\x81\xa1\x83\x67\x83\x8c\x83\x43\r\n\x81\x40\x8d\xb6");
    // The reverse of reading: U+F780 goes out as the single byte 0x80, and the file stays CP932.
    QTest::newRow("kept undecodable byte") << u"a"_s + QChar(0xF780) + u"\n"_s
                                           << QByteArray("a\x80\r\n");
    // Kept bytes that would start the file as a UTF-16 mark: read back as UTF-16, the text
    // would be lost.
    QTest::newRow("kept bytes FF FE first as UTF-8")
        << u"\uf7ff\uf7fe"_s << u"\uf7ff\uf7fe"_s.toUtf8();
    QTest::newRow("kept bytes FE FF first as UTF-8")
        << u"\uf7fe\uf7ff\nx"_s << u"\uf7fe\uf7ff\r\nx"_s.toUtf8();
    // One character outside CP932 makes the whole file UTF-8, so nothing is lost.
    QTest::newRow("outside CP932 as UTF-8") << u"漢字\n한글 😀"_s
                                            << u"漢字\r\n한글 😀"_s.toUtf8();
}

void TestMemoFile::writes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);

    QCOMPARE(MemoFile::toBytes(text), file);
    // Right bytes are not enough; they must also load as the text they came from.
    QCOMPARE(MemoFile::fromBytes(file).text, text);
}

// The last guard against a zero byte in memo.txt, which would end its text at the next load:
// a U+0000 that reached the text is left out, and the rest of the text is written as it would
// be without it, in CP932 or UTF-8, into a fresh buffer or one reused from a save before.
void TestMemoFile::neverWritesAZeroByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("ASCII") << u"a\0b"_s << QByteArray("ab");
    QTest::newRow("only zeros") << u"\0\0"_s << QByteArray();
    QTest::newRow("CP932 after it kept") << u"\0漢字\n"_s << QByteArray("\x8a\xbf\x8e\x9a\r\n");
    QTest::newRow("between CR and LF: one break") << u"a\r\0\nb"_s << QByteArray("a\r\nb");
    QTest::newRow("a kept byte that stands for zero") << u"a\uf700b"_s << u"a\uf700b"_s.toUtf8();
    QTest::newRow("UTF-8") << u"한\0글\n"_s << u"한글\r\n"_s.toUtf8();
    QTest::newRow("between the halves of a pair") << u"\xd83d\0\xde00"_s << u"😀"_s.toUtf8();
    QTest::newRow("before a leading U+FEFF: its mark kept")
        << u"\0\uFEFFx"_s << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx");
}

void TestMemoFile::neverWritesAZeroByte()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);

    QCOMPARE(MemoFile::toBytes(text), file);
    QByteArray reused = QByteArray("a buffer of a save before, longer than the text").repeated(4);
    MemoFile::toBytes(text, reused);
    QCOMPARE(reused, file);
    // Read back: the text without its zeros (and with its CR LF as one break).
    QString withoutZeros = text;
    withoutZeros.remove(QChar(0)).remove(u'\r');
    QCOMPARE(MemoFile::fromBytes(file).text, withoutZeros);
}

// A file edited once, saved over itself: what the save writes, and that it loads as the
// edited text. The bytes outside the change are the file's own: bytes CP932 cannot decode,
// and the codes of characters that have two (NEC row 13, NEC-selected and IBM extensions).
void TestMemoFile::editKeepsTheFilesOtherBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");

    // 0x80, 0xA0 and FD FE FF stand alone; 85 40 is an unassigned pair; ED 40 and 87 97 are
    // the second codes of 纊 and ∠ (iconv writes FA 5C and 81 DA).
    const QByteArray odd("\x80\xa0\xfd\xfe\xff\r\n\x85\x40\xed\x40\x87\x97\r\nend");
    QTest::newRow("typed on a later line") << odd << 11 << 0 << u"x"_s
        << QByteArray("\x80\xa0\xfd\xfe\xff\r\n\x85\x40\xed\x40\x87\x97\r\nxend");
    QTest::newRow("typed on the first line") << odd << 0 << 0 << u"漢"_s
        << QByteArray("\x8a\xbf\x80\xa0\xfd\xfe\xff\r\n\x85\x40\xed\x40\x87\x97\r\nend");
    QTest::newRow("typed inside the line of odd bytes") << odd << 9 << 0 << u"-"_s
        << QByteArray("\x80\xa0\xfd\xfe\xff\r\n\x85\x40\xed\x40-\x87\x97\r\nend");
    QTest::newRow("a line removed") << odd << 5 << 5 << QString()
        << QByteArray("\x80\xa0\xfd\xfe\xff\r\nend");
    QTest::newRow("a line replaced by longer ones") << odd << 6 << 5 << u"漢字\n漢\n"_s
        << QByteArray("\x80\xa0\xfd\xfe\xff\r\n\x8a\xbf\x8e\x9a\r\n\x8a\xbf\r\nend");
    QTest::newRow("a break typed between a kept byte and its neighbour")
        << QByteArray("\x85\x40") << 1 << 0 << u"\n"_s << QByteArray("\x85\r\n\x40");
    // Bytes that are valid UTF-8 on their own once the edit has removed the only byte that is
    // not: read as UTF-8 they would be another text.
    QTest::newRow("what is left would read as UTF-8")
        << QByteArray("\xc3\xbd\x80") << 2 << 1 << QString() << u"ﾃｽ"_s.toUtf8();
    // 0x82 led no character before "\r"; with "x" after it, it would lead "Ｙ": no CP932 file
    // holds this text, and it is written as UTF-8, its odd byte as the character it stands for.
    QTest::newRow("typed where a lone lead byte would take it")
        << QByteArray("ab\x82") << 3 << 0 << u"x"_s << u"ab\uf782x"_s.toUtf8();
    QTest::newRow("a UTF-8 file written as the text is")
        << u"漢字"_s.toUtf8() << 2 << 0 << u"x"_s << QByteArray("\x8a\xbf\x8e\x9ax");
}

void TestMemoFile::editKeepsTheFilesOtherBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);

    const MemoFile::Content loaded = MemoFile::fromBytes(file);
    const QString edited = QString(loaded.text).replace(at, removed, typed);
    QByteArray written;
    MemoFile::toBytes(edited, loaded.text, loaded.bytes, written);
    QCOMPARE(written, saved);
    QCOMPARE(MemoFile::fromBytes(written).text, edited);
    // The same made over the file's bytes, as the saving thread makes them.
    QByteArray over(loaded.bytes.constData(), loaded.bytes.size());
    MemoFile::toBytesOver(edited, loaded.text, over);
    QCOMPARE(over, saved);
}

void TestMemoFile::cp932FileRoundTripsByteForByte()
{
    const QByteArray file = cp932KanaAndKanji();
    // Guards the test itself: if the filter dropped nearly all pairs, the round trip would pass
    // while proving little.
    QVERIFY(file.size() > 14000);
    writeBytes(m_memo, file);

    const MemoFile::Content loaded = MemoFile::load(m_memo);
    QVERIFY(!loaded.text.contains(u'\r'));
    QCOMPARE(loaded.bytes, file);
    // Not the loaded bytes: the text encoded anew.
    MemoFile::save(m_memo, MemoFile::toBytes(loaded.text));
    QCOMPARE(readBytes(m_memo), file);
}

void TestMemoFile::loadsFromDisk()
{
    QVERIFY(!MemoFile::exists(m_memo));
    // A folder of that name is not a memo file, so exists must still say no. It is removed again
    // to make room for the real file.
    QVERIFY(QDir(m_dir->path()).mkdir(u"memo.txt"_s));
    QVERIFY(!MemoFile::exists(m_memo));
    QVERIFY(QDir(m_dir->path()).rmdir(u"memo.txt"_s));

    // Both the LF and the zero byte must be dealt with on the way from disk: bytes comes back with
    // CR LF and without "three".
    writeBytes(m_memo, QByteArray("one\ntwo\0three", 13));
    QVERIFY(MemoFile::exists(m_memo));
    const MemoFile::Content loaded = MemoFile::load(m_memo);
    QCOMPARE(loaded.text, u"one\ntwo"_s);
    QCOMPARE(loaded.bytes, QByteArray("one\r\ntwo"));
}

void TestMemoFile::loadFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // %1 stands for the memo's path, known only once init has made the folder, so the test fills
    // it in.
    QTest::newRow("missing file") << u"missing"_s << u"ファイル %1 は開けません"_s;
    QTest::newRow("folder") << u"folder"_s << u"ファイル %1 は開けません"_s;
    QTest::newRow("longer than the memo takes")
        << u"long"_s << u"文字列の大きさが メモ の制限を越えました"_s;
}

void TestMemoFile::loadFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    if (kind == u"folder")
        QVERIFY(QDir(m_dir->path()).mkdir(u"memo.txt"_s));
    if (kind == u"long")
        writeBytes(m_memo, "ab\r\ncd");
    // The capacity counts the characters of the text: 5 here, not the 6 bytes.
    QCOMPARE(errorOf([&] { MemoFile::load(m_memo, 4); }),
             message.contains(u"%1"_s) ? message.arg(m_memo) : message);
    // The limit is inclusive: five characters fit a capacity of 5, while 4 was refused above.
    if (kind == u"long")
        QCOMPARE(MemoFile::load(m_memo, 5).text, u"ab\ncd"_s);
}

// A memo the given memory cannot hold once loaded (twelve bytes per byte of the file, five
// hundred per line) is refused, and one it can hold loads.
void TestMemoFile::loadWithinMemory_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<bool>("loads");

    const QByteArray shortLines = QByteArray("ab\r\n").repeated(1000);
    QTest::newRow("short lines, enough") << shortLines << qint64(600'000) << true;
    QTest::newRow("short lines, their blocks do not fit") << shortLines << qint64(500'000) << false;
    QTest::newRow("one long line of the same size")
        << QByteArray(4000, 'x') << qint64(60'000) << true;
    QTest::newRow("larger than the memory, unread") << QByteArray(4000, 'x') << qint64(40'000)
                                                     << false;
    QTest::newRow("lines ended by CR alone")
        << QByteArray("ab\r").repeated(1000) << qint64(500'000) << false;
}

void TestMemoFile::loadWithinMemory()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, memory);
    QFETCH(bool, loads);
    writeBytes(m_memo, file);
    const QString error = errorOf([&] { MemoFile::load(m_memo, MemoFile::MemoCapacity, memory); });
    if (loads)
        QCOMPARE(error, u"(no error)"_s);
    else
        QCOMPARE(error, u"ファイル %1 は大きすぎて、このコンピューターのメモリには読み込めません"_s
                            .arg(m_memo));
    // The file is never touched.
    QCOMPARE(readBytes(m_memo), file);
    // Without a limit it loads.
    QVERIFY(!MemoFile::load(m_memo, MemoFile::MemoCapacity, std::nullopt).text.isEmpty());
}

void TestMemoFile::saveReplacesWholeFile()
{
    // The old text is much longer than the new one, so an overwrite in place without truncation
    // would leave a tail of x.
    writeBytes(m_memo, QByteArray(5000, 'x'));
    MemoFile::save(m_memo, "short\r\n");
    QCOMPARE(readBytes(m_memo), QByteArray("short\r\n"));
    MemoFile::save(m_memo, QByteArray());
    // The size is also 0 for a missing file, so the listing below is what shows that the empty
    // memo is still there. It includes hidden files, to catch a leftover temporary one.
    QCOMPARE(QFileInfo(m_memo).size(), 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"memo.txt"_s});
}

void TestMemoFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("read-only file") << u"read-only"_s << u"ファイル %1 を作成できません"_s;
    QTest::newRow("folder named memo.txt") << u"folder"_s << u"ファイル %1 を作成できません"_s;
    QTest::newRow("missing folder") << u"missing folder"_s << u"ファイル %1 を作成できません"_s;
    QTest::newRow("disk full mid-write") << u"full"_s << u"ストリームへの書き込みエラー"_s;
}

void TestMemoFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    const QByteArray old("old memo\r\n");
    QString path = m_memo;
    if (kind == u"folder")
        QVERIFY(QDir(m_dir->path()).mkdir(u"memo.txt"_s));
    else if (kind == u"missing folder")
        path = m_dir->filePath(u"gone/memo.txt"_s);
    else
        writeBytes(path, old);
    if (kind == u"read-only")
        setReadOnly(path, true);

    const QByteArray text = QByteArray("new text\r\n").repeated(20000);
    QString error;
    {
        std::optional<FileSizeLimit> limit;
        if (kind == u"full")
            limit.emplace(64 * 1024);
        error = errorOf([&] { MemoFile::save(path, text); });
    }
    QCOMPARE(error, message.contains(u"%1"_s) ? message.arg(path) : message);

    if (kind == u"folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == u"missing folder")
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(readBytes(path), old);
    // No half-written file is left beside it either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             kind == u"read-only" || kind == u"full" ? QStringList{u"memo.txt"_s}
                                                    : QStringList{});
}

QTEST_GUILESS_MAIN(TestMemoFile)
#include "tst_memofile.moc"
