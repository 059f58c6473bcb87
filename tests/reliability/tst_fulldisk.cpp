// A full disk under the real memo window (offscreen): the window's folder lies on a small
// tmpfs that this test mounts (as root) and fills. A save that cannot fit is reported, leaves
// memo.txt whole and nothing else behind, and is tried again at every tick until the disk has
// room; a failure that lasts opens one box, not one more at every tick.
//
// The memo's folder lies on the small disk (HomeSandbox inside a TMPDIR on the tmpfs); where
// no tmpfs can be mounted, every case is skipped with the reason.
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;
using namespace MemoForm;
using namespace ScratchFiles;

namespace {

constexpr char SmallDiskVariable[] = "VELMORA_TEST_SMALL_DISK";

// A small tmpfs, mounted for the test's run and made the place of its temporary folders.
class SmallDisk
{
public:
    SmallDisk()
    {
        const QByteArray where = QFile::encodeName(m_mountPoint.path());
        m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", 0,
                            "size=2m,nr_inodes=64,mode=0777") == 0;
        if (m_mounted) {
            qputenv("TMPDIR", where);
            qputenv(SmallDiskVariable, where);
        } else {
            qputenv(SmallDiskVariable, QByteArray("cannot mount a tmpfs here (")
                                           + std::strerror(errno)
                                           + "); run as root to test a full disk");
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

// Takes all the room left on the disk, in space or in file entries; frees it when it goes.
class DiskFiller
{
public:
    enum Kind { Space, FileEntries };

    explicit DiskFiller(Kind kind) : m_dir(HomeSandbox::path(u"filler"_s))
    {
        QDir().mkpath(m_dir);
        if (kind == Space) {
            QFile file(m_dir + u"/space"_s);
            file.open(QIODevice::WriteOnly);
            const QByteArray block(64 * 1024, 'f');
            while (file.write(block) == block.size() && file.flush()) {}
            // What is left is less than a block: fill that too, a byte at a time.
            while (file.write("f", 1) == 1 && file.flush()) {}
        } else {
            for (int i = 0;; ++i) {
                QFile file(m_dir + u"/entry"_s + QString::number(i));
                if (!file.open(QIODevice::WriteOnly))
                    break;
            }
        }
    }
    ~DiskFiller() { free(); }
    void free() { QDir(m_dir).removeRecursively(); }

private:
    QString m_dir;
};

// The names in the memo's folder, but for its settings and the filler.
QStringList memoFiles()
{
    QStringList names = QDir(HomeSandbox::folder())
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(u"setting.ini"_s);
    names.removeAll(u"filler"_s);
    return names;
}

int openReports()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
            ++count;
    return count;
}

} // namespace

class TestFullDisk : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveThatCannotFitIsReportedAndRetried_data();
    void saveThatCannotFitIsReportedAndRetried();
    void lastingFailureOpensOneBox();
};

void TestFullDisk::initTestCase()
{
    TApplication::Title = u"Zendory"_s;
    const QString disk = qEnvironmentVariable(SmallDiskVariable);
    if (!QFileInfo(disk).isDir())
        QSKIP(qPrintable(disk));
}

void TestFullDisk::init()
{
    beginCase();
    writeBytes(memoPath(), "old text\r\n\x8a\xbf\x8e\x9a");
}

void TestFullDisk::cleanup()
{
    endCase();
}

void TestFullDisk::saveThatCannotFitIsReportedAndRetried_data()
{
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("report");

    QTest::newRow("no space left") << int(DiskFiller::Space)
                                   << u"Zendory: ストリームへの書き込みエラー. | No space left on device"_s;
    QTest::newRow("no file entry left")
        << int(DiskFiller::FileEntries)
        << u"Zendory: ファイル "_s + reportedMemoPath()
               + u" を作成できません. | No space left on device"_s;
}

void TestFullDisk::saveThatCannotFitIsReportedAndRetried()
{
    QFETCH(int, filled);
    QFETCH(QString, report);

    const QByteArray old = readBytes(memoPath());
    createForm({.settings = "[SAVE]\r\nInterval=30\r\n"});
    ErrorReports reports;
    typeAtEnd(m_form->Memo, u"\n新しい行"_s);
    DiskFiller filler{DiskFiller::Kind(filled)};

    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen, QStringList{report});
    QCOMPARE(readBytes(memoPath()), old);
    QCOMPARE(LastSavedText.Text(), u"old text\n漢字"_s);
    // The backup copy may have been made (it needs no room), but only of the old file.
    if (QFileInfo::exists(backupPath()))
        QCOMPARE(readBytes(backupPath()), old);
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen, QStringList(2, report));
    QCOMPARE(readBytes(memoPath()), old);
    // Nothing is left behind by the failed saves and copies to fill the disk further.
    QStringList files = memoFiles();
    files.removeAll(u"backup.txt"_s);
    QCOMPARE(files, QStringList{u"memo.txt"_s});

    filler.free();
    QVERIFY(tick(*m_form));
    QCOMPARE(reports.seen.size(), 2);
    QCOMPARE(readBytes(memoPath()), old + "\r\n\x90V\x82\xb5\x82\xa2\x8d\x73");
    QCOMPARE(readBytes(backupPath()), old);
    QCOMPARE(memoFiles(), (QStringList{u"backup.txt"_s, u"memo.txt"_s}));
}

// With a tick every second and the disk full, the first failing tick opens a box, and no
// further box opens over it: the timer does not tick again while its last tick is still being
// handled (Qt delivers no timer event to a timer whose previous one has not returned), which
// is while its report is open. Once the box is closed the ticks go on, and the first one after
// the disk has room saves the text.
void TestFullDisk::lastingFailureOpensOneBox()
{
    const QByteArray old = readBytes(memoPath());
    createForm({.settings = "[SAVE]\r\nInterval=1\r\n"});
    typeAtEnd(m_form->Memo, u"!"_s);
    auto filler = std::make_unique<DiskFiller>(DiskFiller::Space);

    QElapsedTimer sinceFirstBox;
    int mostBoxes = 0;
    QString text;
    bool savedWithBoxOpen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const int boxes = openReports();
        mostBoxes = qMax(mostBoxes, boxes);
        if (boxes == 0)
            return;
        if (!sinceFirstBox.isValid()) {
            sinceFirstBox.start();
            text = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->text();
        }
        if (sinceFirstBox.elapsed() > 2000 && filler)
            filler.reset();
        savedWithBoxOpen = savedWithBoxOpen || readBytes(memoPath()) != old;
        // Three intervals with the box open, the last two with room on the disk.
        if (sinceFirstBox.elapsed() > 3500)
            QApplication::activeModalWidget()->close();
    });
    watch.start(20);

    QTRY_VERIFY_WITH_TIMEOUT(sinceFirstBox.isValid() && openReports() == 0, 15000);
    QCOMPARE(text, u"ストリームへの書き込みエラー."_s);
    QCOMPARE(mostBoxes, 1);
    QVERIFY(!savedWithBoxOpen);
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(memoPath()), old + "!", 3000);
    QCOMPARE(readBytes(backupPath()), old);
    QCOMPARE(mostBoxes, 1);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    // Made before the sandbox, so that the sandbox lies on it.
    static SmallDisk disk;
    HomeSandbox::enter();
    TestFullDisk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk.moc"
