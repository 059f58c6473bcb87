// Power cuts and a failing disk under the memo's saves. Each save runs in a child process of
// this test with the power-cut disk preloaded (powercut.c): it keeps, beside the folders,
// what their disk would hold after a power cut (each file's bytes as of its last sync, each
// folder's names as of the folder's last sync). The child is run once to count its steps,
// then once for every step, the power going at that step; after each run the folders are
// rebuilt from that model and must hold whole texts: memo.txt and backup.txt each one whole
// earlier text, never older than what a save reported done. The saves are the autosave's
// ticks, the save at the end and the settings file's write, with the backup as a hard link and
// as a copy, with memo.txt a second name of another file, and on a file system without the
// exchange of names (as FAT). A run to its end is a cut after the program ended: the text the
// end saved is there. A disk whose syncs fail with EIO gets a failed save, reported, with
// memo.txt as it was, and the next tick saves.
#include "inifile.h"
#include "memofile.h"
#include "memosettings.h"
#include "powercutmodel.h"
#include "powercutscenes.h"

#include "../../support/scratchfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace PowerCut;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

// The regular files of a folder, by name.
QMap<QString, QByteArray> FilesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(folder + u"/"_s + name));
    return files;
}

QString Listing(const QString &folder)
{
    QStringList lines;
    const QMap<QString, QByteArray> files = FilesIn(folder);
    for (auto it = files.begin(); it != files.end(); ++it)
        lines << u"  %1: %2"_s.arg(it.key(), MemoFile::fromBytes(it.value()).text.left(60))
                     .replace(u'\n', u'|');
    return lines.join(u'\n');
}

} // namespace

class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void memoAtEveryStep_data();
    void memoAtEveryStep();
    void settingsAtEveryStep();
    void failingDisk_data();
    void failingDisk();

private:
    struct Options
    {
        bool copyBackup = false;
        bool linkedMemo = false;
        bool symlinkedMemo = false;
        bool noExchange = false;
        QString eio;
    };
    // A fresh place for one run of `scenario`, set up as the options say.
    Place Prepare(QTemporaryDir &dir, const QString &scenario, const Options &options) const;
    // Runs the child at the place, the power going at `step` (0: never); its exit code.
    int RunChildAt(const Place &place, const QString &scenario, const Options &options,
                   long step) const;
    // Makes each folder hold only what its disk had synced.
    static void Rebuild(const Place &place);
    static int ProgressOf(const Place &place);
    // Runs the scenario at every step, and once to its end, checking each cut with `check`
    // (the place, the progress, whether the child ran to its end, the step).
    void AtEveryStep(const QString &scenario, const Options &options,
                     const std::function<void(const Place &, int, bool, long)> &check);
};

Place TestPowerCut::Prepare(QTemporaryDir &dir, const QString &scenario,
                            const Options &options) const
{
    Place place{dir.filePath(u"memo"_s), dir.filePath(u"state/versions"_s),
                dir.filePath(u"model"_s)};
    if (options.symlinkedMemo)
        place.elsewhere = dir.filePath(u"elsewhere"_s);
    QDir().mkpath(place.folder);
    QDir().mkpath(place.stateParent());
    writeBytes(place.settings(), OldSettings());
    if (scenario == u"settings"_s)
        return place;
    writeBytes(place.backup(), OldBackup());
    if (options.linkedMemo) {
        // memo.txt is a second name of the user's own file.
        const QString notes = place.folder + u"/notes.txt"_s;
        writeBytes(notes, MemoVersions().first());
        if (::link(QFile::encodeName(notes).constData(), QFile::encodeName(place.memo()).constData())
            != 0)
            qFatal("cannot link memo.txt to notes.txt");
    } else if (options.symlinkedMemo) {
        // memo.txt is a symbolic link to a file in another folder, which a save writes: the
        // backup's new name in the memo folder is then synced on its own.
        QDir().mkpath(place.elsewhere);
        const QString notes = place.elsewhere + u"/notes.txt"_s;
        writeBytes(notes, MemoVersions().first());
        if (!QFile::link(notes, place.memo()))
            qFatal("cannot link memo.txt to the file elsewhere");
    } else {
        writeBytes(place.memo(), MemoVersions().first());
    }
    return place;
}

int TestPowerCut::RunChildAt(const Place &place, const QString &scenario,
                             const Options &options, long step) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, qEnvironmentVariable("POWERCUT_SHIM"));
    // In the sanitizer build the disk comes before AddressSanitizer's runtime, which by
    // default refuses to start then.
    const QString asan = environment.value(u"ASAN_OPTIONS"_s);
    environment.insert(u"ASAN_OPTIONS"_s,
                       (asan.isEmpty() ? asan : asan + u":"_s) + u"verify_asan_link_order=0"_s);
    environment.insert(u"POWERCUT_FOLDERS"_s, place.watched().join(u':'));
    environment.insert(u"POWERCUT_MODEL"_s, place.side);
    environment.remove(u"POWERCUT_OWNER"_s);
    if (step > 0)
        environment.insert(u"POWERCUT_STEP"_s, QString::number(step));
    if (!options.eio.isEmpty())
        environment.insert(u"POWERCUT_EIO"_s, options.eio);
    if (options.noExchange)
        environment.insert(u"POWERCUT_NO_EXCHANGE"_s, u"1"_s);
    if (options.copyBackup)
        environment.insert(u"POWERCUT_COPY_BACKUP"_s, u"1"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"child"_s, scenario, place.folder, place.state, place.side});
    if (!child.waitForFinished(120'000))
        return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void TestPowerCut::Rebuild(const Place &place)
{
    const QString failure = RebuildFolders(place.side, place.watched());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

int TestPowerCut::ProgressOf(const Place &place)
{
    const QByteArray progress = readBytes(place.side + u"/progress"_s);
    return progress.isNull() ? 0 : progress.toInt();
}

void TestPowerCut::AtEveryStep(const QString &scenario, const Options &options,
                               const std::function<void(const Place &, int, bool, long)> &check)
{
    long steps = 0;
    {
        QTemporaryDir dir;
        const Place place = Prepare(dir, scenario, options);
        QCOMPARE(RunChildAt(place, scenario, options, 0), 0);
        steps = readBytes(place.side + u"/steps"_s).toLong();
        QVERIFY2(steps > 0, "the child took no steps in the folders: is the shim preloaded?");
        Rebuild(place);
        if (QTest::currentTestFailed())
            return;
        check(place, ProgressOf(place), true, 0);
        if (QTest::currentTestFailed())
            return;
    }
    for (long step = 1; step <= steps; ++step) {
        QTemporaryDir dir;
        const Place place = Prepare(dir, scenario, options);
        const int exitCode = RunChildAt(place, scenario, options, step);
        QVERIFY2(exitCode == CutExitCode || exitCode == 0,
                 qPrintable(u"step %1: the child ended with %2"_s.arg(step).arg(exitCode)));
        Rebuild(place);
        if (QTest::currentTestFailed())
            return;
        check(place, ProgressOf(place), exitCode == 0, step);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%s: %ld steps, each cut checked", qPrintable(scenario), steps);
}

void TestPowerCut::memoAtEveryStep_data()
{
    QTest::addColumn<bool>("copyBackup");
    QTest::addColumn<bool>("linkedMemo");
    QTest::addColumn<bool>("noExchange");
    QTest::addColumn<bool>("symlinkedMemo");
    for (const bool noExchange : {false, true}) {
        for (const bool copyBackup : {false, true}) {
            for (const bool linkedMemo : {false, true}) {
                QTest::addRow("backup %s, memo.txt %s%s", copyBackup ? "copied" : "hard-linked",
                              linkedMemo ? "a second name" : "a file",
                              noExchange ? ", no exchange of names" : "")
                    << copyBackup << linkedMemo << noExchange << false;
            }
        }
        QTest::addRow("backup hard-linked, memo.txt a link into another folder%s",
                      noExchange ? ", no exchange of names" : "")
            << false << false << noExchange << true;
    }
}

// After every cut memo.txt and backup.txt are each one whole earlier text, never older than
// the last save that was reported done; a run to its end leaves the end's text.
void TestPowerCut::memoAtEveryStep()
{
    QFETCH(bool, copyBackup);
    QFETCH(bool, linkedMemo);
    QFETCH(bool, noExchange);
    QFETCH(bool, symlinkedMemo);
    Options options;
    options.copyBackup = copyBackup;
    options.linkedMemo = linkedMemo;
    options.symlinkedMemo = symlinkedMemo;
    options.noExchange = noExchange;
    const QList<QByteArray> memos = MemoVersions();
    // backup.txt takes the memo before each save: the old backup, then each text but the last.
    const QList<QByteArray> backups = QList<QByteArray>{OldBackup()} + memos.mid(0, 3);
    AtEveryStep(u"memo"_s, options, [&](const Place &place, int done, bool ended, long step) {
        const QString where = u"step %1 (%2 saves done):\n%3"_s.arg(step).arg(done).arg(
            Listing(place.folder));
        const int memo = int(memos.indexOf(readBytes(place.memo())));
        QVERIFY2(memo >= 0, qPrintable(u"memo.txt is no whole text at "_s + where));
        QVERIFY2(memo >= done, qPrintable(u"memo.txt lost a save at "_s + where));
        const int backup = int(backups.indexOf(readBytes(place.backup())));
        QVERIFY2(backup >= 0, qPrintable(u"backup.txt is no whole text at "_s + where));
        QVERIFY2(backup >= done, qPrintable(u"backup.txt is older than the save's at "_s + where));
        if (ended) {
            QCOMPARE(done, 3);
            QCOMPARE(readBytes(place.memo()), memos.last());
        }
        if (linkedMemo)
            QCOMPARE(readBytes(place.folder + u"/notes.txt"_s), memos.first());
        QCOMPARE(readBytes(place.settings()), OldSettings());
        // Anything else is a save's temporary, with a whole text.
        const QMap<QString, QByteArray> files = FilesIn(place.folder);
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (QStringList{u"memo.txt"_s, u"backup.txt"_s, u"notes.txt"_s, u"setting.ini"_s}
                    .contains(it.key()))
                continue;
            QVERIFY2(it.key().contains(u".velmora-"_s),
                     qPrintable(u"a stray file at "_s + where));
            QVERIFY2(memos.contains(it.value()) || it.value() == OldBackup(),
                     qPrintable(u"a temporary with no whole text at "_s + where));
        }
        // The first save kept memo.txt as it was among the older versions, in a folder it
        // made.
        const QMap<QString, QByteArray> versions = FilesIn(place.state);
        for (auto it = versions.begin(); it != versions.end(); ++it)
            QVERIFY2(memos.contains(it.value()),
                     qPrintable(u"an older version %1 with no whole text at %2"_s.arg(
                         it.key(), where)));
        if (done >= 1)
            QVERIFY2(versions.values().contains(memos.first()),
                     qPrintable(u"the older version is lost at "_s + where));
    });
}

// setting.ini is the old file or one whole written one, never older than the last write
// reported done.
void TestPowerCut::settingsAtEveryStep()
{
    QList<QByteArray> versions{OldSettings()};
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"setting.ini"_s);
        writeBytes(file, OldSettings());
        TIniFile ini(file);
        for (int version = 1; version <= 2; ++version) {
            WriteMemoSettings(ini, SettingsVersion(version));
            versions << readBytes(file);
        }
    }
    AtEveryStep(u"settings"_s, {}, [&](const Place &place, int done, bool ended, long step) {
        const QString where = u"step %1 (%2 writes done):\n%3"_s.arg(step).arg(done).arg(
            Listing(place.folder));
        const int settings = int(versions.indexOf(readBytes(place.settings())));
        QVERIFY2(settings >= 0, qPrintable(u"setting.ini is no whole file at "_s + where));
        QVERIFY2(settings >= done, qPrintable(u"setting.ini lost a write at "_s + where));
        if (ended)
            QCOMPARE(settings, 2);
    });
}

void TestPowerCut::failingDisk_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("noExchange");
    QTest::newRow("data sync") << u"data"_s << false;
    QTest::newRow("folder sync") << u"folder"_s << false;
    QTest::newRow("data sync, no exchange") << u"data"_s << true;
    QTest::newRow("folder sync, no exchange") << u"folder"_s << true;
}

// A sync that fails with EIO is a failed save: reported in the program's words, memo.txt as
// it was (where the file system can exchange names back; after a plain rename it holds the
// new text, which the next save writes again), and the next tick saves. The settings file's
// write fails too.
void TestPowerCut::failingDisk()
{
    QFETCH(QString, failing);
    QFETCH(bool, noExchange);
    Options options;
    options.eio = failing;
    options.noExchange = noExchange;
    QTemporaryDir dir;
    const Place place = Prepare(dir, u"failing-disk"_s, options);
    QCOMPARE(RunChildAt(place, u"failing-disk"_s, options, 0), 0);
    const auto note = [&](const QString &name) { return readBytes(place.side + u"/"_s + name); };
    const QList<QByteArray> memos = MemoVersions();

    QCOMPARE(QString::fromUtf8(note(u"failures"_s)), u"ストリームへの書き込みエラー"_s);
    const bool heldNewText = failing == u"folder"_s && noExchange;
    QCOMPARE(note(u"memo-failed"_s), heldNewText ? memos[1] : memos[0]);
    QCOMPARE(QString::fromUtf8(note(u"settings-failure"_s)),
             place.settings() + u" に書き込めません"_s);
    if (failing == u"data"_s)
        QCOMPARE(note(u"settings-failed"_s), OldSettings());

    QCOMPARE(note(u"memo-retried"_s), memos[1]);
    QCOMPARE(note(u"failures-retried"_s), "1");
    // backup.txt took memo.txt as it was before the save, once: never the new text.
    QCOMPARE(note(u"backup-retried"_s), memos[0]);
    // The memo's own unsynced file is not taken for another machine's text.
    QVERIFY(!QFileInfo::exists(place.state + u"/shared.txt"_s));
    // The retry reached the disk.
    Rebuild(place);
    QCOMPARE(readBytes(place.memo()), memos[1]);
    QCOMPARE(readBytes(place.backup()), memos[0]);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "child") == 0)
        return RunChild(app.arguments().mid(1));
    // rebuild SIDE FOLDER...: for a script that ran the real program on the disk.
    if (argc > 2 && qstrcmp(argv[1], "rebuild") == 0) {
        const QString failure = RebuildFolders(app.arguments()[2], app.arguments().mid(3));
        if (!failure.isEmpty())
            qCritical("%s", qPrintable(failure));
        return failure.isEmpty() ? 0 : 1;
    }
    TestPowerCut test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_powercut.moc"
