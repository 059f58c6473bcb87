// The settings of one file shared by several machines: every apply writes all settings, as
// on a single machine, and the machine's own place and size into a section of its own; at
// start-up a machine takes its own section only where another machine's is what [Setting]
// holds, and a hand edit of [Setting] always wins. Through a sync engine's choice between two
// versions of the file, each machine puts its own section back from its record, and takes in
// the other machines' sections from the engine's copy.
#include "inifile.h"
#include "machinesettings.h"
#include "memosettings.h"
#include "settingslogic.h"

#include "../support/scratchfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

const QByteArray Shared = "[Setting]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n"
                          "[BG]\r\nR=1\r\n"
                          "[Setting.big]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n"
                          "[Setting.small]\r\nTOP=10\r\nLEFT=5\r\nW=300\r\nH=200\r\n";

QByteArray geometryLines(QRect g) // LEFT, TOP, W, H
{
    return "TOP=" + QByteArray::number(g.y()) + "\r\nLEFT=" + QByteArray::number(g.x())
           + "\r\nW=" + QByteArray::number(g.width()) + "\r\nH=" + QByteArray::number(g.height())
           + "\r\n";
}

QRect geometryOf(const TMemoSettings &s)
{
    return QRect(s.Left, s.Top, s.W, s.H);
}

// A start of the memo on `machine` with a screen of `screen`: the read, the choice of the
// place and size, the clip and the write of every setting. Gives the window's place and size.
QRect start(TIniFile &ini, const QString &machine, QSize screen)
{
    TMemoSettings s;
    ReadMemoSettings(ini, s);
    MachineSettings::ChooseGeometry(ini, s, machine);
    ClipToScreen(s, screen.width(), screen.height());
    WriteMemoSettings(ini, s, machine);
    return geometryOf(s);
}

// The dialog's OK on `machine`: the place and size given, the rest as the memo holds it.
void applyFromDialog(TIniFile &ini, const QString &machine, QSize screen, QRect geometry)
{
    TMemoSettings s;
    ReadMemoSettings(ini, s);
    s.Left = geometry.x();
    s.Top = geometry.y();
    s.W = geometry.width();
    s.H = geometry.height();
    ClipToScreen(s, screen.width(), screen.height());
    WriteMemoSettings(ini, s, machine);
}

} // namespace

class TestMachineSettings : public QObject
{
    Q_OBJECT

private slots:
    void startUpChoice_data();
    void startUpChoice();
    void writesEverySettingAndItsOwnPlace();
    void machinesAlternateOnOneFile();
    void ownSectionKeptThroughTheEnginesChoice();
};

void TestMachineSettings::startUpChoice_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QRect>("geometry"); // LEFT, TOP, W, H

    const QByteArray setting = "[Setting]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n";
    const QByteArray big = "[Setting.big]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n";
    const QByteArray small = "[Setting.small]\r\nTOP=10\r\nLEFT=5\r\nW=300\r\nH=200\r\n";

    QTest::newRow("another machine applied last: its own")
        << Shared << u"small"_s << QRect(5, 10, 300, 200);
    QTest::newRow("this machine applied last: [Setting]")
        << Shared << u"big"_s << QRect(20, 10, 600, 500);
    QTest::newRow("case-blind like every section")
        << Shared << u"SMALL"_s << QRect(5, 10, 300, 200);
    QTest::newRow("none of its own yet: [Setting]")
        << Shared << u"new"_s << QRect(20, 10, 600, 500);
    QTest::newRow("no machine name: [Setting]")
        << Shared << QString() << QRect(20, 10, 600, 500);
    QTest::newRow("one machine alone: [Setting]")
        << QByteArray(setting + big) << u"big"_s << QRect(20, 10, 600, 500);
    QTest::newRow("[Setting] edited by hand after another machine applied: it wins")
        << QByteArray("[Setting]\r\nTOP=10\r\nLEFT=77\r\nW=600\r\nH=500\r\n" + big + small)
        << u"small"_s << QRect(77, 10, 600, 500);
    QTest::newRow("[Setting] edited by hand to this machine's own: the same")
        << QByteArray("[Setting]\r\nTOP=10\r\nLEFT=5\r\nW=300\r\nH=200\r\n" + big + small)
        << u"small"_s << QRect(5, 10, 300, 200);
    QTest::newRow("a key of [Setting] deleted by hand: it wins, with the default")
        << QByteArray("[Setting]\r\nTOP=10\r\nW=600\r\nH=500\r\n" + big + small)
        << u"small"_s << QRect(500, 10, 600, 500);
    QTest::newRow("a value written otherwise is another value (a hand edit)")
        << QByteArray("[Setting]\r\nTOP=0xA\r\nLEFT=20\r\nW=600\r\nH=500\r\n" + big + small)
        << u"small"_s << QRect(20, 10, 600, 500);
    QTest::newRow("another machine's section lacking a key matches nothing")
        << QByteArray(setting + "[Setting.big]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\n" + small)
        << u"small"_s << QRect(20, 10, 600, 500);
    QTest::newRow("its own section lacking keys: those it has")
        << QByteArray(setting + big + "[Setting.small]\r\nLEFT=5\r\n")
        << u"small"_s << QRect(5, 10, 600, 500);
}

void TestMachineSettings::startUpChoice()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, machine);
    QFETCH(QRect, geometry);

    QTemporaryDir dir;
    const TIniFile ini(dir.filePath(u"setting.ini"_s));
    writeBytes(ini.FileName(), file);
    TMemoSettings s;
    ReadMemoSettings(ini, s);
    TMemoSettings others = s;
    MachineSettings::ChooseGeometry(ini, s, machine);
    QCOMPARE(geometryOf(s), geometry);
    // Nothing else is taken, and nothing is written.
    others.Left = s.Left, others.Top = s.Top, others.W = s.W, others.H = s.H;
    QVERIFY(s == others);
    QCOMPARE(readBytes(ini.FileName()), file);
}

// Every key in the order of the file, each rewritten in its line or added to its section, and
// this machine's place and size in its own section; the other machine's section is kept.
void TestMachineSettings::writesEverySettingAndItsOwnPlace()
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"setting.ini"_s));
    writeBytes(ini.FileName(), Shared);
    TMemoSettings s;
    ReadMemoSettings(ini, s);
    MachineSettings::ChooseGeometry(ini, s, u"small"_s);
    s.W = 350;
    WriteMemoSettings(ini, s, u"small"_s);
    QCOMPARE(readBytes(ini.FileName()),
             QByteArray("[Setting]\r\nTOP=10\r\nLEFT=5\r\nW=350\r\nH=200\r\n"
                        "CONF_Visible=1\r\nEND_Visible=1\r\n"
                        "[BG]\r\nR=1\r\nG=255\r\nB=255\r\n"
                        "[Setting.big]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n"
                        "[Setting.small]\r\nTOP=10\r\nLEFT=5\r\nW=350\r\nH=200\r\n"
                        "[FONT]\r\nR=0\r\nG=0\r\nB=0\r\nSIZE=10\r\nNAME="
                        "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e\r\n"
                        "[BAR]\r\nYOKO=0\r\nTATE=0\r\n[SAVE]\r\ninterval=30\r\n"));
}

// Two machines with screens of different sizes take turns on one synced file: each comes
// back at its own place and size (the small one's clipped to its screen), and a hand edit of
// [Setting] takes effect at the next start, whichever machine starts.
void TestMachineSettings::machinesAlternateOnOneFile()
{
    const QSize large(1920, 1080), small(800, 600);
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"setting.ini"_s));

    QCOMPARE(start(ini, u"desk"_s, large), QRect(500, 100, 250, 250));
    applyFromDialog(ini, u"desk"_s, large, QRect(1200, 300, 600, 500));
    // The laptop's first start takes the desk's place, clipped to its screen.
    QCOMPARE(start(ini, u"laptop"_s, small), QRect(699, 300, 100, 299));
    QCOMPARE(start(ini, u"desk"_s, large), QRect(1200, 300, 600, 500));
    applyFromDialog(ini, u"laptop"_s, small, QRect(50, 40, 400, 300));
    QCOMPARE(start(ini, u"desk"_s, large), QRect(1200, 300, 600, 500));
    QCOMPARE(start(ini, u"laptop"_s, small), QRect(50, 40, 400, 300));
    QCOMPARE(start(ini, u"desk"_s, large), QRect(1200, 300, 600, 500));
    const QByteArray desk = "[Setting]\r\n" + geometryLines(QRect(1200, 300, 600, 500));
    QCOMPARE(readBytes(ini.FileName()).first(desk.size()), desk);

    // A hand edit after the desk's apply: the laptop starts next and takes it; the desk then
    // comes back to its own, the laptop having applied last.
    TIniFile(ini.FileName()).WriteInteger(u"Setting"_s, u"LEFT"_s, 10);
    QCOMPARE(start(ini, u"laptop"_s, small), QRect(10, 300, 600, 299));
    QCOMPARE(start(ini, u"desk"_s, large), QRect(1200, 300, 600, 500));
    // Edited again, now the desk starts next and takes it.
    TIniFile(ini.FileName()).WriteInteger(u"Setting"_s, u"TOP"_s, 20);
    QCOMPARE(start(ini, u"desk"_s, large), QRect(1200, 20, 600, 500));
    QCOMPARE(start(ini, u"laptop"_s, small), QRect(10, 300, 600, 299));
}

// Both machines moved their windows while apart; the engine kept big's file, and small's as a
// conflict copy. On small: its own section back from its record, the copy removed; a machine
// only the copy knew is taken in; a second look finds nothing to write.
void TestMachineSettings::ownSectionKeptThroughTheEnginesChoice()
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"setting.ini"_s));
    writeBytes(ini.FileName(), "[Setting]\r\nLEFT=700\r\n[Setting.big]\r\nLEFT=700\r\n"
                               "[Setting.small]\r\nLEFT=5\r\n");
    const QString copy = dir.filePath(u"setting.sync-conflict-20270101-000000-SMALL01.ini"_s);
    writeBytes(copy, "[Setting]\r\nLEFT=40\r\n[Setting.big]\r\nLEFT=600\r\n"
                     "[Setting.small]\r\nLEFT=40\r\n[Setting.third]\r\nLEFT=9\r\n");
    const QString record = MachineSettings::RecordFile(dir.filePath(u"state"_s));
    {
        TIniFile mine(dir.filePath(u"mine.ini"_s));
        writeBytes(mine.FileName(), "[Setting.small]\r\nLEFT=40\r\n");
        MachineSettings::Record(mine, record, u"small"_s);
    }

    MachineSettings::Keep(ini, dir.path(), record, u"small"_s);
    QCOMPARE(readBytes(ini.FileName()),
             QByteArray("[Setting]\r\nLEFT=700\r\n[Setting.big]\r\nLEFT=700\r\n"
                        "[Setting.small]\r\nLEFT=40\r\n[Setting.third]\r\nLEFT=9\r\n"));
    QVERIFY(!QFile::exists(copy));

    const QDateTime written = QFileInfo(ini.FileName()).lastModified();
    MachineSettings::Keep(ini, dir.path(), record, u"small"_s);
    QCOMPARE(QFileInfo(ini.FileName()).lastModified(), written);
}

QTEST_APPLESS_MAIN(TestMachineSettings)
#include "tst_machinesettings.moc"
