// The settings file object (TIniFile), which reads and writes the file through the
// profile-file rules, and the seventeen settings on top of it.
#include "../support/defaultsettings.h"
#include "../support/scratchfiles.h"
#include "inifile.h"
#include "memosettings.h"
#include "platformerror.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

// Table cells are stored through Qt's metatype system, which has to know this type before
// readString_data can declare a column of it.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Reads through the file.
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void readString_data();
    void readString();

    // Writes through the file.
    void cp932RoundTrip();
    void valueOutsideCp932WrittenAsUtf8();
    void writtenInTheFilesEncoding_data();
    void writtenInTheFilesEncoding();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

    // The seventeen settings.
    void freshFileHoldsDefaultsInOrder();
    void handMadeFileUpdatedInPlace();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// QtTest calls this before each test function and before each data row, so a file or folder left
// by one row never reaches the next. Replacing the pointer removes the previous folder.
void TestProfileFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is made here, not the file. The row without a file and the tests that create
    // one rely on that.
    m_path = m_dir->filePath(u"setting.ini"_s);
}

// The integer rules of the settings file, on the key TOP with its default 100.
void TestProfileFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");

    // Puts the line under [Setting] with CR LF ends. The last two rows are built by hand, because
    // one needs another section name and the other needs TOP to be absent.
    auto row = [](const char *name, const QByteArray &line, int expected) {
        QTest::newRow(name) << QByteArray("[Setting]\r\n" + line + "\r\n") << expected;
    };
    // Three prefixes mark a hexadecimal number, 0x, $ and a bare x, so 10 after any of them reads
    // as 16.
    row("0x10", "TOP=0x10", 16);
    row("$10", "TOP=$10", 16);
    row("x10", "TOP=x10", 16);
    row("minus", "TOP=-5", -5);
    row("plus", "TOP=+5", 5);
    // The whole value has to be a number; the leading 5 is not taken on its own.
    row("5a", "TOP=5a", 100);
    row("abc", "TOP=abc", 100);
    row("empty value", "TOP=", 100);
    // 2^31 gives the default instead of wrapping to a negative number. Eight hexadecimal digits,
    // two rows down, are taken as a 32-bit pattern, so all ones there read as -1.
    row("one above the 32-bit range", "TOP=2147483648", 100);
    row("smallest 32-bit value", "TOP=-2147483648", std::numeric_limits<int>::min());
    row("eight F digits", "TOP=$FFFFFFFF", -1);
    row("minus before $", "TOP=-$10", 100);
    row("blanks around the value", "TOP =  42  ", 42);
    row("quoted", "TOP=\"0x10\"", 16);
    // Blanks outside the value are dropped, as in the row with 42, but blanks inside quotes belong
    // to it, and the one after the 7 makes it no number.
    row("blank after the digits inside quotes", "TOP=\" 7 \"", 100);
    row("key in small letters", "top=7", 7);
    QTest::newRow("section in small letters") << QByteArray("[setting]\r\nTOP=7\r\n") << 7;
    QTest::newRow("missing key") << QByteArray("[Setting]\r\nLEFT=7\r\n") << 100;
}

void TestProfileFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(int, expected);

    writeBytes(m_path, content);
    // No row's valid number is 100, so a result of 100 can only be the default.
    QCOMPARE(TIniFile(m_path).ReadInteger(u"Setting"_s, u"TOP"_s, 100), expected);
}

void TestProfileFile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    // In the numeric rows the default is the opposite of the expected result, so returning the
    // default by mistake cannot pass.
    QTest::newRow("2 is true") << QByteArray("2") << false << true;
    QTest::newRow("-1 is true") << QByteArray("-1") << false << true;
    QTest::newRow("1 is true") << QByteArray("1") << false << true;
    QTest::newRow("0 is false") << QByteArray("0") << true << false;
    QTest::newRow("$0 is false") << QByteArray("$0") << true << false;
    // Words are not understood, whatever they say: even "true" gives the default, which is false
    // here.
    QTest::newRow("word true gives default false") << QByteArray("true") << false << false;
    QTest::newRow("word no gives default true") << QByteArray("no") << true << true;
    QTest::newRow("empty gives default true") << QByteArray() << true << true;
    QTest::newRow("empty gives default false") << QByteArray() << false << false;
}

void TestProfileFile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, def);
    QFETCH(bool, expected);

    writeBytes(m_path, "[BAR]\r\nYOKO=" + value + "\r\n");
    QCOMPARE(TIniFile(m_path).ReadBool(u"BAR"_s, u"YOKO"_s, def), expected);
}

void TestProfileFile::readString_data()
{
    QTest::addColumn<std::optional<QByteArray>>("content"); // none: no file at all
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << std::optional<QByteArray>() << u"default"_s;
    QTest::newRow("missing key") << std::optional(QByteArray("[FONT]\r\nSIZE=10\r\n"))
                                 << u"default"_s;
    QTest::newRow("empty value is the empty text")
        << std::optional(QByteArray("[FONT]\r\nNAME=\r\n")) << QString();
    QTest::newRow("CP932 in quotes")
        << std::optional(QByteArray("[FONT]\r\nNAME = '" + DefaultFaceCp932 + "' \r\n"))
        << u"ＭＳ ゴシック"_s;
    QTest::newRow("UTF-8") << std::optional(QByteArray("[FONT]\r\nNAME=" + u"한국어"_s.toUtf8()))
                           << u"한국어"_s;
    // CP932 bytes that are also valid UTF-8 ("ý"): the Windows program wrote them.
    QTest::newRow("CP932 that is valid UTF-8 too")
        << std::optional(QByteArray("[FONT]\r\nNAME=\xC3\xBD\r\n")) << u"ﾃｽ"_s;
    // A Japanese value typed in a UTF-8 editor: CP932 could read these bytes too, but its
    // sequences of three bytes are UTF-8's.
    QTest::newRow("Japanese UTF-8 that CP932 could read")
        << std::optional(QByteArray("[FONT]\r\nNAME=" + u"メイリオ"_s.toUtf8() + "\r\n"))
        << u"メイリオ"_s;
    QTest::newRow("the same bytes after a UTF-8 byte-order mark")
        << std::optional(QByteArray("\xEF\xBB\xBF[FONT]\r\nNAME=\xC3\xBD\r\n")) << u"ý"_s;
    QTest::newRow("CP932 in a file with a UTF-8 line elsewhere")
        << std::optional(QByteArray("[X]\r\nA=" + u"한국어"_s.toUtf8() + "\r\n[FONT]\r\nNAME=\xC3\xBD"
                                    + DefaultFaceCp932 + "\r\n"))
        << u"ﾃｽＭＳ ゴシック"_s;
    QTest::newRow("a UTF-8 line in a CP932 file (an older memo wrote it)")
        << std::optional(QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n[FONT]\r\nNAME="
                                    + u"한국어"_s.toUtf8() + "\r\n"))
        << u"한국어"_s;
    QTest::newRow("a CP932 lead byte cut off at the line's end")
        << std::optional(QByteArray("[FONT]\r\nNAME=\x82\x6c\x82\r\n"))
        << u"Ｍ"_s + QChar(0xF782);
    QTest::newRow("cut at 2047 bytes")
        << std::optional(QByteArray("[FONT]\r\nNAME=" + QByteArray(3000, 'F') + "\r\n"))
        << QString(2047, u'F');
}

void TestProfileFile::readString()
{
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(QString, expected);

    // In the row without content nothing is written, and the path from init() leads to no file.
    if (content)
        writeBytes(m_path, *content);
    QCOMPARE(TIniFile(m_path).ReadString(u"FONT"_s, u"NAME"_s, u"default"_s), expected);
}

void TestProfileFile::cp932RoundTrip()
{
    TIniFile ini(m_path);
    ini.WriteString(u"FONT"_s, u"NAME"_s, u"ＭＳ ゴシック"_s);
    // The bytes are checked before the value is read back, since UTF-8 bytes would also survive
    // the round trip.
    QCOMPARE(readBytes(m_path), QByteArray("[FONT]\r\nNAME=" + DefaultFaceCp932 + "\r\n"));
    QCOMPARE(ini.ReadString(u"FONT"_s, u"NAME"_s, QString()), u"ＭＳ ゴシック"_s);
}

// A value CP932 cannot hold turns the whole file into UTF-8 with a byte-order mark, so that
// its next read cannot take it for CP932; the values written before still read back.
void TestProfileFile::valueOutsideCp932WrittenAsUtf8()
{
    const QString name = u"맑은 고딕 😀"_s;
    TIniFile ini(m_path);
    ini.WriteString(u"FONT"_s, u"NAME"_s, u"ＭＳ ゴシック"_s);
    ini.WriteString(u"Other"_s, u"NAME"_s, name);

    QCOMPARE(readBytes(m_path), QByteArray("\xEF\xBB\xBF[FONT]\r\nNAME=" + u"ＭＳ ゴシック"_s.toUtf8()
                                           + "\r\n[Other]\r\nNAME=" + name.toUtf8() + "\r\n"));
    QCOMPARE(ini.ReadString(u"Other"_s, u"NAME"_s, QString()), name);
    QCOMPARE(ini.ReadString(u"FONT"_s, u"NAME"_s, QString()), u"ＭＳ ゴシック"_s);
}

// A file that is UTF-8 by its own bytes (a byte-order mark, or bytes CP932 cannot decode)
// gets UTF-8, not CP932 bytes that would show garbled there; ASCII and CP932 files get CP932,
// which the Windows program reads. A write never leaves a file that reads as another text.
void TestProfileFile::writtenInTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("after");

    const QString face = u"ＭＳ ゴシック"_s;
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray utf8Note = "[Memo]\r\nNOTE=" + u"メモ 한국어"_s.toUtf8() + "\r\n";
    QTest::newRow("UTF-8 value rewritten")
        << QByteArray("[FONT]\r\nNAME=" + u"ＭＳ 明朝"_s.toUtf8() + "\r\n") << face
        << QByteArray("[FONT]\r\nNAME=" + face.toUtf8() + "\r\n");
    QTest::newRow("UTF-8 file, key added")
        << utf8Note << face << QByteArray(utf8Note + "[FONT]\r\nNAME=" + face.toUtf8() + "\r\n");
    QTest::newRow("UTF-8 file with a byte-order mark, in place")
        << QByteArray(mark + "[FONT]\r\nNAME=Arial\r\n") << u"ﾃｽ"_s
        << QByteArray(mark + "[FONT]\r\nNAME=" + u"ﾃｽ"_s.toUtf8() + "\r\n");
    // Its only bytes that CP932 cannot read are replaced, and the next read still takes the
    // UTF-8 "メイリオ" for UTF-8.
    QTest::newRow("UTF-8 file whose Japanese CP932 could read: no mark needed")
        << QByteArray("[FONT]\r\nNAME=" + u"ＭＳ 明朝"_s.toUtf8() + "\r\n") << u"メイリオ"_s
        << QByteArray("[FONT]\r\nNAME=" + u"メイリオ"_s.toUtf8() + "\r\n");
    // Two-byte UTF-8 alone reads as CP932 ("ý" is "ﾃｽ" there): a mark keeps it UTF-8.
    QTest::newRow("UTF-8 file that would read as CP932: a byte-order mark")
        << QByteArray("[FONT]\r\nNAME=" + u"ＭＳ 明朝"_s.toUtf8() + "\r\n") << u"ý"_s
        << QByteArray(mark + "[FONT]\r\nNAME=" + u"ý"_s.toUtf8() + "\r\n");
    QTest::newRow("ASCII file")
        << QByteArray("[FONT]\r\nNAME=Arial\r\n") << face
        << QByteArray("[FONT]\r\nNAME=" + DefaultFaceCp932 + "\r\n");
    QTest::newRow("CP932 file")
        << QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n[FONT]\r\nNAME=Arial\r\n") << face
        << QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n[FONT]\r\nNAME="
                      + DefaultFaceCp932 + "\r\n");
    // CP932 holds "ﾃｽ", so the file stays as the Windows program reads it.
    QTest::newRow("CP932 file, a name that is valid UTF-8 in CP932")
        << QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n") << u"ﾃｽ"_s
        << QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n[FONT]\r\nNAME=\xC3\xBD\r\n");
    QTest::newRow("CP932 file, a name outside CP932: all UTF-8 with a byte-order mark")
        << QByteArray("; \x83\x81\x83\x82\r\n[FONT]\r\nNAME=Arial\r\n") << u"한국어"_s
        << QByteArray(mark + "; " + u"メモ"_s.toUtf8() + "\r\n[FONT]\r\nNAME="
                      + u"한국어"_s.toUtf8() + "\r\n");
    // An older memo wrote a UTF-8 value into a CP932 file: the file's text becomes UTF-8.
    QTest::newRow("CP932 and UTF-8 lines: all UTF-8 with a byte-order mark")
        << QByteArray("[X]\r\nA=" + DefaultFaceCp932 + "\r\n[FONT]\r\nNAME=" + u"한국어"_s.toUtf8()
                      + "\r\n")
        << u"ﾃｽ"_s
        << QByteArray(mark + "[X]\r\nA=" + face.toUtf8() + "\r\n[FONT]\r\nNAME="
                      + u"ﾃｽ"_s.toUtf8() + "\r\n");
    QTest::newRow("no file, a name outside CP932")
        << QByteArray() << u"한국어"_s
        << QByteArray(mark + "[FONT]\r\nNAME=" + u"한국어"_s.toUtf8() + "\r\n");
}

void TestProfileFile::writtenInTheFilesEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    if (!before.isEmpty())
        writeBytes(m_path, before);
    TIniFile ini(m_path);
    ini.WriteString(u"FONT"_s, u"NAME"_s, name);
    QTEST(readBytes(m_path), "after");
    QCOMPARE(ini.ReadString(u"FONT"_s, u"NAME"_s, QString()), name);
    // A second write of the same finds the file as it left it.
    const QByteArray written = readBytes(m_path);
    ini.WriteString(u"FONT"_s, u"NAME"_s, name);
    QCOMPARE(readBytes(m_path), written);
}

void TestProfileFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("read-only file") << u"read-only"_s;
    QTest::newRow("folder named setting.ini") << u"folder"_s;
    QTest::newRow("missing folder") << u"missing folder"_s;
}

void TestProfileFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, kind);

    const QByteArray old("; kept\r\n[Setting]\r\nTOP=1\r\n");
    QString path = m_path;
    if (kind == u"read-only") {
        writeBytes(path, old);
        // Without the owner's write bit: refused even where the process could write it.
        setReadOnly(path, true);
    } else if (kind == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(u"setting.ini"_s));
    } else {
        path = m_dir->filePath(u"gone/setting.ini"_s);
    }

    TIniFile ini(path);
    QString message = u"(no error)"_s;
    try {
        ini.WriteInteger(u"Setting"_s, u"TOP"_s, 2);
    } catch (const EPlatformError &error) {
        message = error.message();
    }
    QCOMPARE(message, path + u" に書き込めません"_s);

    if (kind == u"read-only") {
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{u"setting.ini"_s});
    } else if (kind == u"folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
}

// A file the program has just created with the defaults, byte for byte.
void TestProfileFile::freshFileHoldsDefaultsInOrder()
{
    TIniFile ini(m_path);
    TMemoSettings settings;
    // There is no file yet, so every value read is a default, and the write that follows creates
    // the file from them.
    ReadMemoSettings(ini, settings);
    WriteMemoSettings(ini, settings);

    const QByteArray expected = DefaultSettingsFile();
    QCOMPARE(readBytes(m_path), expected);

    TMemoSettings reread;
    ReadMemoSettings(ini, reread);
    QCOMPARE(reread, settings);
}

// A file edited by hand: its own sections, keys, comments, blank lines and letter cases stay
// where they are; the program's keys get their values in their own lines or are added.
void TestProfileFile::handMadeFileUpdatedInPlace()
{
    // The sample mixes what has to survive: a section in small letters, an unknown key with a
    // trailing blank, a section with LF line ends, and a NAME that is present but empty.
    writeBytes(m_path, "; edited by hand\r\n"
                       "[save]\r\n"
                       "Interval=10\r\n"
                       "\r\n"
                       "[Setting]\r\n"
                       "TOP=700\r\n"
                       "Extra = keep me \r\n"
                       "\r\n"
                       "[Mine]\n"
                       "foo=bar\n"
                       "[FONT]\r\n"
                       "NAME=\r\n");
    TIniFile ini(m_path);
    TMemoSettings settings;
    ReadMemoSettings(ini, settings);
    QCOMPARE(settings.SAVE, 10);
    QCOMPARE(settings.Top, 700);
    QCOMPARE(settings.FT_NAME, QString()); // empty, not the default face
    // LEFT is not in the file, so the default comes back, and it is written out below.
    QCOMPARE(settings.Left, 500);

    settings.SAVE = 45;
    settings.Top = 650;
    WriteMemoSettings(ini, settings);

    // Three keys are rewritten in their own lines and the other fourteen are added. The new keys
    // of [Setting] go before the blank line that ends it; [BG] and [BAR] go at the end of the
    // file. Added lines end in CR LF like the file's first line, although [Mine] keeps its LF.
    QCOMPARE(readBytes(m_path), QByteArray("; edited by hand\r\n"
                                           "[save]\r\n"
                                           "Interval=45\r\n"
                                           "\r\n"
                                           "[Setting]\r\n"
                                           "TOP=650\r\n"
                                           "Extra = keep me \r\n"
                                           "LEFT=500\r\n"
                                           "W=250\r\n"
                                           "H=250\r\n"
                                           "CONF_Visible=1\r\n"
                                           "END_Visible=1\r\n"
                                           "\r\n"
                                           "[Mine]\n"
                                           "foo=bar\n"
                                           "[FONT]\r\n"
                                           "NAME=\r\n"
                                           "R=0\r\n"
                                           "G=0\r\n"
                                           "B=0\r\n"
                                           "SIZE=10\r\n"
                                           "[BG]\r\n"
                                           "R=255\r\n"
                                           "G=255\r\n"
                                           "B=255\r\n"
                                           "[BAR]\r\n"
                                           "YOKO=0\r\n"
                                           "TATE=0\r\n"));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
