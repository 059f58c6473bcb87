// memo.txt as something else than a plain file, under the real memo window (offscreen): a
// symbolic link (into the folder, out of it, dangling), a pipe or a device behind a link or in
// its place, and the temporaries a killed save leaves behind. The backup always holds the bytes
// memo.txt had, a link keeps pointing at its target, only a regular file is ever replaced, and
// the next start clears the program's own leftovers and nothing else.
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "main.h"
#include "memofile.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace MemoForm;
using namespace ScratchFiles;

namespace {

// The report a refused save of memo.txt gives, with the path as the memo forms it.
QString cannotCreateMemo()
{
    return u"Zendory: ファイル "_s + MemoFormFixture::reportedMemoPath() + u" を作成できません."_s;
}

} // namespace

class TestHostileLinks : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linkedMemo_data();
    void linkedMemo();
    void notARegularFile_data();
    void notARegularFile();
    void backupIsAPipe();
    void leftoversOfAKilledSave();
    void failedExitSaveOpensOneBox();

private:
    QTemporaryDir m_elsewhere;
};

void TestHostileLinks::initTestCase()
{
    TApplication::Title = u"Zendory"_s;
}

void TestHostileLinks::init()
{
    beginCase();
}

void TestHostileLinks::cleanup()
{
    endCase();
}

void TestHostileLinks::linkedMemo_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("old");

    QTest::newRow("to a file in the folder") << HomeSandbox::path(u"real.txt"_s)
                                             << QByteArray("old");
    QTest::newRow("to a file elsewhere") << m_elsewhere.filePath(u"memo-elsewhere.txt"_s)
                                         << QByteArray("old");
    QTest::newRow("dangling") << HomeSandbox::path(u"missing.txt"_s) << QByteArray();
}

// Typed, saved at a tick, typed again, saved at exit: backup.txt is a file of its own with the
// text memo.txt had before the last save, memo.txt is still the same link, and its target
// holds the text.
void TestHostileLinks::linkedMemo()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, old);

    if (!old.isNull())
        writeBytes(target, old);
    QVERIFY(QFile::link(target, memoPath()));
    ErrorReports reports;
    createForm();
    const QByteArray loaded = old.isNull() ? MemoFile::toBytes(m_form->Memo->toPlainText()) : old;

    typeAtEnd(m_form->Memo, u"1"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(target), loaded + "1");
    if (!old.isNull())
        QCOMPARE(readBytes(backupPath()), old);
    typeAtEnd(m_form->Memo, u"2"_s);
    m_form.reset();

    QCOMPARE(reports.seen, QStringList());
    QCOMPARE(QFileInfo(memoPath()).symLinkTarget(), target);
    QCOMPARE(readBytes(target), loaded + "12");
    QVERIFY(!QFileInfo(backupPath()).isSymLink());
    QCOMPARE(readBytes(backupPath()), loaded + "1");
    QFile::remove(target);
}

void TestHostileLinks::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("a pipe") << u"pipe"_s << false;
    QTest::newRow("a link to a pipe") << u"pipe"_s << true;
    QTest::newRow("a link to a device") << u"device"_s << true;
}

// Neither the ticks nor the exit save replace it: each reports that memo.txt cannot be made,
// and it is the same pipe or device afterwards.
void TestHostileLinks::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);

    const QString node = throughLink ? HomeSandbox::path(u"node"_s) : memoPath();
    const QByteArray nodeName = QFile::encodeName(node);
    if (kind == u"pipe"_s) {
        QVERIFY(::mkfifo(nodeName.constData(), 0666) == 0);
    } else if (::mknod(nodeName.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // The device of its own: the null device's numbers, made in the scratch folder.
        QSKIP("needs root to make a device node");
    }
    if (throughLink)
        QVERIFY(QFile::link(node, memoPath()));
    struct stat before = {};
    QVERIFY(::stat(nodeName.constData(), &before) == 0);

    ErrorReports reports;
    createForm();
    typeAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(tick(*m_form));
    m_form.reset();

    // The tick's report, then the exit save's, which also says where the text was kept.
    QCOMPARE(reports.seen.size(), 2);
    QCOMPARE(reports.seen[0], cannotCreateMemo() + u" | is not a regular file"_s);
    QVERIFY2(reports.seen[1].startsWith(cannotCreateMemo() + u" | "_s),
             qPrintable(reports.seen[1]));
    struct stat after = {};
    QVERIFY(::stat(nodeName.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QFileInfo(memoPath()).isSymLink(), throughLink);
    QVERIFY(!QFileInfo::exists(backupPath()));
}

// A pipe named backup.txt holds up no save: memo.txt takes the text, and the pipe, which no
// backup replaces, is the same pipe afterwards.
void TestHostileLinks::backupIsAPipe()
{
    writeBytes(memoPath(), "old");
    const QByteArray pipe = QFile::encodeName(backupPath());
    QVERIFY(::mkfifo(pipe.constData(), 0666) == 0);
    struct stat before = {};
    QVERIFY(::stat(pipe.constData(), &before) == 0);

    createForm();
    typeAtEnd(m_form->Memo, u"x"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), QByteArray("oldx"));
    typeAtEnd(m_form->Memo, u"y"_s);
    m_form.reset();
    QCOMPARE(readBytes(memoPath()), QByteArray("oldxy"));
    struct stat after = {};
    QVERIFY(::stat(pipe.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(S_ISFIFO(after.st_mode));
}

// A kill between the backup's link and its rename, or during a write that could not stay
// unnamed, leaves its temporary: the next start removes those, and only those.
void TestHostileLinks::leftoversOfAKilledSave()
{
    writeBytes(memoPath(), "text");
    QVERIFY(::link(QFile::encodeName(memoPath()).constData(),
                   QFile::encodeName(HomeSandbox::path(u"backup.txt.velmora-4242ab"_s)).constData())
            == 0);
    const QStringList leftovers{u"memo.txt.velmora-aB3xYz"_s, u"setting.ini.velmora-nV0kPq"_s};
    // A user's own files, and names the program's temporaries do not have.
    const QStringList kept{u"memo.txt.backup"_s, u"memo.txt.myCopy"_s, u"memo.txt.aB3xYz"_s,
                           u"notes.txt.velmora-aB3xYz"_s, u"backup.txt.link-2024"_s,
                           u"memo.txt.velmora-aB3xYzq"_s, u"setting.ini.winXP1"_s};
    for (const QString &name : leftovers + kept)
        writeBytes(HomeSandbox::path(name), "x");
    QVERIFY(QDir(HomeSandbox::folder()).mkdir(u"memo.txt.velmora-zZ9aB1"_s));

    ErrorReports reports;
    createForm();
    QCOMPARE(reports.seen, QStringList());
    QVERIFY(!QFileInfo::exists(HomeSandbox::path(u"backup.txt.velmora-4242ab"_s)));
    for (const QString &name : leftovers)
        QVERIFY2(!QFileInfo::exists(HomeSandbox::path(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(HomeSandbox::path(name)), qPrintable(name));
    QVERIFY(QFileInfo(HomeSandbox::path(u"memo.txt.velmora-zZ9aB1"_s)).isDir());
    QCOMPARE(m_form->Memo->toPlainText(), u"text"_s);
}

// The exit save fails (memo.txt leads to a pipe) with an autosave of 1 s: its box is the only
// one, as no tick runs while it waits.
void TestHostileLinks::failedExitSaveOpensOneBox()
{
    writeBytes(HomeSandbox::path(u"setting.ini"_s), "[SAVE]\r\nInterval=1\r\n");
    QVERIFY(::mkfifo(QFile::encodeName(HomeSandbox::path(u"pipe"_s)).constData(), 0666) == 0);
    QVERIFY(QFile::link(u"pipe"_s, memoPath()));
    createForm();
    QCOMPARE(m_form->Timer->Interval(), 1000);
    QVERIFY(!QAbstractEventDispatcher::instance()->registeredTimers(m_form->Timer).isEmpty());

    // What the memo's timer is when the box is open: no countdown left to open another.
    QObject *timer = m_form->Timer;
    QList<bool> tickingUnderBox;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            tickingUnderBox.append(
                !QAbstractEventDispatcher::instance()->registeredTimers(timer).isEmpty());
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(10);
    m_form.reset();
    QCOMPARE(tickingUnderBox, QList<bool>{false});
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestHostileLinks test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilelinks.moc"
