// The settings of one file shared by several machines: each machine's own place and size in
// a section of its own, read over the shared ones; a write of what changed touches nothing
// else, and the shared [Setting] keys hold what the user last chose on any machine. Through a
// sync engine's choice between two versions of the file, each machine puts its own section
// back from its record, and takes in the other machines' sections from the engine's copy.
#include "inifile.h"
#include "machinesettings.h"
#include "memosettings.h"

#include "../support/scratchfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

const QByteArray Shared = "[Setting]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n"
                          "[BG]\r\nR=1\r\n"
                          "[Setting.big]\r\nW=900\r\n"
                          "[Setting.small]\r\nLEFT=5\r\nW=300\r\n";

} // namespace

class TestMachineSettings : public QObject
{
    Q_OBJECT

private slots:
    void eachMachineReadsItsOwn_data();
    void eachMachineReadsItsOwn();
    void writesOnlyWhatChanged_data();
    void writesOnlyWhatChanged();
    void ownSectionKeptThroughTheEnginesChoice();
};

void TestMachineSettings::eachMachineReadsItsOwn_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QRect>("geometry"); // LEFT, TOP, W, H

    QTest::newRow("its own W") << u"big"_s << QRect(20, 10, 900, 500);
    QTest::newRow("its own LEFT and W") << u"small"_s << QRect(5, 10, 300, 500);
    QTest::newRow("case-blind like every section") << u"SMALL"_s << QRect(5, 10, 300, 500);
    QTest::newRow("none of its own: the shared ones") << u"new"_s << QRect(20, 10, 600, 500);
    QTest::newRow("no machine name") << QString() << QRect(20, 10, 600, 500);
}

void TestMachineSettings::eachMachineReadsItsOwn()
{
    QFETCH(QString, machine);
    QFETCH(QRect, geometry);

    QTemporaryDir dir;
    const TIniFile ini(dir.filePath(u"setting.ini"_s));
    writeBytes(ini.FileName(), Shared);
    TMemoSettings s;
    ReadMemoSettings(ini, s);
    ReadMachineSettings(ini, s, machine);
    QCOMPARE(QRect(s.Left, s.Top, s.W, s.H), geometry);
    QCOMPARE(s.BG_R, 1);
}

// Machine "small" opened the dialog with what it reads, changed one thing, pressed OK.
void TestMachineSettings::writesOnlyWhatChanged_data()
{
    QTest::addColumn<QByteArray>("change"); // "W", "BG_R" or nothing
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("nothing changed: nothing written") << QByteArray() << Shared;
    QTest::newRow("a colour: that key alone")
        << QByteArray("BG_R")
        << QByteArray("[Setting]\r\nTOP=10\r\nLEFT=20\r\nW=600\r\nH=500\r\n[BG]\r\nR=200\r\n"
                      "[Setting.big]\r\nW=900\r\n[Setting.small]\r\nLEFT=5\r\nW=300\r\n");
    QTest::newRow("the width: shared and its own, the other machine's kept")
        << QByteArray("W")
        << QByteArray("[Setting]\r\nTOP=10\r\nLEFT=20\r\nW=350\r\nH=500\r\n[BG]\r\nR=1\r\n"
                      "[Setting.big]\r\nW=900\r\n[Setting.small]\r\nLEFT=5\r\nW=350\r\n");
}

void TestMachineSettings::writesOnlyWhatChanged()
{
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, file);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(u"setting.ini"_s));
    writeBytes(ini.FileName(), Shared);
    TMemoSettings before;
    ReadMemoSettings(ini, before);
    ReadMachineSettings(ini, before, u"small"_s);
    TMemoSettings after = before;
    if (change == "W")
        after.W = 350;
    else if (change == "BG_R")
        after.BG_R = 200;
    WriteChangedSettings(ini, before, after, u"small"_s);
    QCOMPARE(readBytes(ini.FileName()), file);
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
