// Hostile files under the real memo window (offscreen): settings files and memo files of random
// bytes, huge lines, zero bytes, broken CP932 and UTF-8, and values at the 32-bit limits; a
// folder that may not be written; and a memo of 100 MB (only with VELMORA_SOAK set: slow).
// Nothing crashes, the window stays within what the window system takes, the settings file is
// written back readable, and a memo that was loaded, typed in and saved loads again as the very
// text it was.
//
// The window keeps its files in the program's folder, which this test moves into a fresh
// temporary folder (HomeSandbox).
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/ordinaryuser.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "inifile.h"
#include "main.h"
#include "memofile.h"
#include "editordocument.h"
#include "memopaths.h"
#include "memosettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace MemoForm;
using namespace ScratchFiles;

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A settings file with every key that holds a number set to `value`.
QByteArray everyNumberAt(const QByteArray &value)
{
    QByteArray file;
    for (const char *section : {"Setting", "BG", "FONT", "BAR", "SAVE"}) {
        file += QByteArray("[") + section + "]\r\n";
        for (const char *key : {"TOP", "LEFT", "W", "H", "R", "G", "B", "SIZE", "YOKO", "TATE",
                                "CONF_Visible", "END_Visible", "Interval"})
            file += QByteArray(key) + "=" + value + "\r\n";
    }
    return file;
}

} // namespace

class TestHostileFiles : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostileSettingsFile_data();
    void hostileSettingsFile();
    void hostileMemoFile_data();
    void hostileMemoFile();
    void readOnlyFolder();
    void hugeMemo();
    void memoBeyondMemory();

};

void TestHostileFiles::initTestCase()
{
    TApplication::Title = u"Zendory"_s;
}

void TestHostileFiles::init()
{
    beginCase();
}

void TestHostileFiles::cleanup()
{
    endCase();
}

void TestHostileFiles::hostileSettingsFile_data()
{
    QTest::addColumn<QByteArray>("settings");

    constexpr auto intMin = std::numeric_limits<int>::min();
    constexpr auto intMax = std::numeric_limits<int>::max();
    QTest::newRow("random bytes") << randomBytes(64 * 1024, 1);
    QTest::newRow("random bytes in a section")
        << "[Setting]\r\nTOP=" + randomBytes(4096, 2) + "\r\n[SAVE]\r\ninterval=" + randomBytes(64, 3);
    QTest::newRow("a line of 4 MB") << "[FONT]\r\nNAME=" + QByteArray(4 << 20, 'A') + "\r\n";
    const char zeros[] = "[Setting]\0\r\nTOP=1\0 2\r\n[FONT]\r\nNAME=a\0b\r\n[SAVE]\r\nInterval=\0";
    QTest::newRow("zero bytes") << QByteArray(zeros, sizeof zeros - 1);
    QTest::newRow("broken CP932 and UTF-8")
        << QByteArray("[FONT]\r\nNAME=\x81\xff\xe3\x81 \xc3(\r\n[\x82]\r\n\xfd=\x80\r\n");
    QTest::newRow("every number at the smallest") << everyNumberAt(QByteArray::number(intMin));
    QTest::newRow("every number at the largest") << everyNumberAt(QByteArray::number(intMax));
    QTest::newRow("every number at the largest hexadecimal") << everyNumberAt("$FFFFFFFF");
    QTest::newRow("every number at the top bit") << everyNumberAt("0x80000000");
}

// Start-up with such a file: no error, the window within what X takes and on the screen, the
// memo loaded, and the settings file written back as the settings in use, the place and size
// as clipped to the screen.
void TestHostileFiles::hostileSettingsFile()
{
    QFETCH(QByteArray, settings);

    writeBytes(settingsPath(), settings);
    writeBytes(memoPath(), "kept\r\n");
    ErrorReports reports;
    createForm();
    QCOMPARE(reports.seen, QStringList());

    const QRect bounds = m_form->geometry();
    QVERIFY2(bounds.left() >= -32768 && bounds.top() >= -32768 && bounds.left() < 800 - 100
                 && bounds.top() < 800 - 100,
             qPrintable(u"placed at %1, %2"_s.arg(bounds.left()).arg(bounds.top())));
    QVERIFY(bounds.width() >= 1 && bounds.height() >= 1 && bounds.width() <= 32767
            && bounds.height() <= 32767);
    QVERIFY(m_form->Timer->Interval() >= 0);
    QCOMPARE(m_form->Memo->toPlainText(), u"kept\n"_s);

    TMemoSettings written;
    ReadMemoSettings(TIniFile(settingsPath()), written);
    QCOMPARE(written, MemoSettings);

    m_form.reset();
    QCOMPARE(readBytes(memoPath()), QByteArray("kept\r\n"));
    QCOMPARE(reports.seen, QStringList());
}

void TestHostileFiles::hostileMemoFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");

    QTest::newRow("random bytes") << randomBytes(1 << 20, 4) << u"typed"_s;
    QTest::newRow("a line of 2 MB") << QByteArray("word ").repeated(400000) << u"漢字"_s;
    // Laid out by Qt in a time that grows with the square of the length (minutes for 1 MB).
    QTest::newRow("a line of 64 kB without a space") << QByteArray(64 << 10, 'x') << u"y"_s;
    QTest::newRow("lone CR breaks, many lines") << QByteArray(200000, '\r') << u"end"_s;
    QTest::newRow("broken CP932") << QByteArray("\x81\x20\x82\xff\xa0\x80\xfd\x81") << u"x"_s;
    QTest::newRow("UTF-8 cut short") << QByteArray("\xe6\xbc\xa2\xe5\xad") << u"x"_s;
    // Each once turned into another text on the way through the file.
    QTest::newRow("a byte CP932 lacks before a character with two codes")
        << QByteArray("\x82\xfa\x4a") << u"x"_s;
    QTest::newRow("half-width katakana that reads as UTF-8") << QByteArray() << u"ﾃｽ"_s;
    QTest::newRow("a private-use character that stands for a line break")
        << QByteArray("a") << u"\uF70Ab"_s;
    // Windows Notepad's "Unicode": full of zero bytes, which once cut it to one character.
    QTest::newRow("UTF-16 LE with its mark")
        << QByteArray("\xff\xfe\x22\x6f\x57\x5b\r\0\n\0", 10) << u"x"_s;
    QTest::newRow("UTF-16 BE with its mark") << QByteArray("\xfe\xff\xd5\x5c\0\r", 6)
                                             << u"y"_s;
}

// Loaded, typed at the end, saved at a tick: backup.txt is the file as it was, and memo.txt
// loads again as the text the memo showed.
void TestHostileFiles::hostileMemoFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);

    writeBytes(memoPath(), file);
    ErrorReports reports;
    createForm();
    const QString loaded = MemoFile::fromBytes(file).text;
    QCOMPARE(MemoText(m_form->Memo), loaded);

    typeAtEnd(m_form->Memo, typed);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(backupPath()), file);
    m_form.reset();
    QCOMPARE(MemoFile::load(memoPath()).text, loaded + typed);

    createForm();
    QCOMPARE(MemoText(m_form->Memo), loaded + typed);
    QCOMPARE(reports.seen, QStringList());
}

// A folder that may not be written (for anyone but root): the save is reported at every tick,
// memo.txt and backup.txt stay as they were, and the text is saved once the folder may be
// written again.
void TestHostileFiles::readOnlyFolder()
{
    const QString home = HomeSandbox::folder();
    writeBytes(memoPath(), "old");
    writeBytes(backupPath(), "older");
    QVERIFY(QFile::setPermissions(memoPath(), QFile::Permissions(0x6666)));
    createForm();
    typeAtEnd(m_form->Memo, u"x"_s);

    ErrorReports reports;
    QVERIFY(QFile::setPermissions(home, QFile::Permissions(0x5555)));
    {
        AsOrdinaryUser ordinary;
        if (!ordinary.works())
            QSKIP("cannot give up root's permission overrides here");
        QVERIFY(tick(*m_form));
        QVERIFY(tick(*m_form));
    }
    const QString report =
        u"Zendory: ファイル "_s + home + u"/memo.txt を作成できません. | Permission denied"_s;
    QCOMPARE(reports.seen, QStringList(2, report));
    QCOMPARE(readBytes(memoPath()), QByteArray("old"));
    QCOMPARE(readBytes(backupPath()), QByteArray("older"));
    QCOMPARE(LastSavedText.Text(), u"old"_s);

    QVERIFY(QFile::setPermissions(home, QFile::Permissions(0x7777)));
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen.size(), 2);
    QCOMPARE(readBytes(memoPath()), QByteArray("oldx"));
    QCOMPARE(readBytes(backupPath()), QByteArray("old"));
}

// A memo of 100 MB: it loads (or, beyond the memo's capacity, is reported and never written),
// an edit is saved whole, and the backup is the file as it was.
void TestHostileFiles::hugeMemo()
{
    if (!qEnvironmentVariableIsSet("VELMORA_SOAK"))
        QSKIP("slow; runs with the soak label (VELMORA_SOAK=1)");
    QByteArray file;
    const QByteArray line("\x83\x81\x83\x82\x82\xcc\x88\xea\x8d\x73 0123456789 abcdefghij\r\n");
    file.reserve(100 << 20);
    while (file.size() < (100 << 20))
        file += line;
    writeBytes(memoPath(), file);

    ErrorReports reports;
    createForm();
    if (!reports.seen.isEmpty()) {
        QCOMPARE(reports.seen, QStringList{u"Zendory: 文字列の大きさが メモ の制限を越えました."_s});
        m_form.reset();
        QCOMPARE(readBytes(memoPath()), file);
        return;
    }
    const qsizetype lines = file.size() / line.size();
    QCOMPARE(m_form->Memo->document()->characterCount() - 1,
             lines * MemoFile::fromBytes(line).text.size());
    typeAtEnd(m_form->Memo, u"end"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), file + "end");
    QCOMPARE(readBytes(backupPath()), file);
    m_form.reset();
    QCOMPARE(reports.seen, QStringList());
}

// A memo of 8 MB of two-letter lines wants some 1.1 GB once loaded; with the address space
// limited to 512 MB more than the memo uses before it loads (as `prlimit --as` does), it is
// refused with a report, where loading it would run out of memory and abort. memo.txt and
// backup.txt stay as they were.
void TestHostileFiles::memoBeyondMemory()
{
    const QByteArray file = QByteArray("ab\r\n").repeated(2 << 20);
    writeBytes(memoPath(), file);
    writeBytes(backupPath(), "older");

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
    QFile statm(u"/proc/self/statm"_s);
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const qint64 inUse = statm.readLine().split(' ').value(0).toLongLong() * getpagesize();
    rlimit limited = old;
    limited.rlim_cur = rlim_t(inUse + (512 << 20));
    if (old.rlim_cur != RLIM_INFINITY && limited.rlim_cur > old.rlim_cur)
        QSKIP("the address space is limited below that already");
    struct Restore
    {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_AS, &limit); }
    } restore{old};
    QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);

    ErrorReports reports;
    createForm();
    QCOMPARE(reports.seen.size(), 1);
    QVERIFY2(reports.seen.first().startsWith(
                 u"Zendory: ファイル %1 は大きすぎて、このコンピューターのメモリには読み込めません"_s
                     .arg(memoPath()))
                 && reports.seen.first().contains(u". | 読み込むには約 "_s),
             qPrintable(reports.seen.first()));
    QVERIFY(m_form->isVisible());
    typeAtEnd(m_form->Memo, u"typed"_s);
    QVERIFY(!tick(*m_form));
    m_form.reset();
    QCOMPARE(readBytes(memoPath()), file);
    QCOMPARE(readBytes(backupPath()), QByteArray("older"));
    QCOMPARE(reports.seen.size(), 1);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestHostileFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilefiles.moc"
