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
#include "filestamp.h"
#include "hardlink.h"
#include "inifile.h"
#include "memodocument.h"
#include "memofile.h"
#include "memosettings.h"
#include "memostore.h"

#include "../../support/scratchfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

constexpr int CutExitCode = 86;

// An editor that holds a plain string, read out at once.
class PlainDocument : public TMemoDocument
{
public:
    QString EditorText() const override { return text; }
    void Load(const QString &loaded) override { Set(loaded); }
    void ReadOut(std::function<void(const QString &)> done) override { done(text); }
    void FinishReadOut() override {}
    void CancelReadOut() override {}
    bool IsReadingOut() const override { return false; }
    void Replace(const QString &, const QString &to) override { Set(to); }
    void Set(const QString &to)
    {
        text = to;
        if (OnEdited)
            OnEdited();
    }
    QString text;
};

// The memo's texts in order: memo.txt at the start, the two ticks' texts, the end's.
QStringList MemoTexts()
{
    const QString start = u"メモの一行目\n二行目\n"_s;
    const QString first = start + u"三行目\n"_s;
    const QString second = first + u"four\n"_s;
    return {start, first, second, u"書き換えた\n"_s + second};
}

QByteArray Bytes(const QString &text)
{
    return MemoFile::toBytes(MemoFile::fromEditorText(text));
}

QList<QByteArray> MemoVersions()
{
    QList<QByteArray> versions;
    for (const QString &text : MemoTexts())
        versions << Bytes(text);
    return versions;
}

// backup.txt at the start, older than memo.txt.
const QByteArray OldBackup = Bytes(u"前の版\n"_s);
const QByteArray OldSettings = "[Setting]\r\nTOP=1\r\n[Other]\r\nkept=yes\r\n";

TMemoSettings SettingsVersion(int version)
{
    TMemoSettings settings;
    settings.Top = 100 * version;
    settings.Left = 500;
    settings.W = 250 + version;
    settings.H = 250;
    settings.BG_R = settings.BG_G = settings.BG_B = 255;
    settings.FT_SIZE = 10;
    settings.SAVE = 30;
    settings.CBV = settings.EBV = true;
    settings.FT_NAME = u"ＭＳ ゴシック"_s;
    return settings;
}

// The files of one run: the memo's folder, the older versions' folder, the model.
struct Place
{
    QString folder, state, side;
    // The older versions' folder lies in a folder of its own, which the first save makes.
    QString stateParent() const { return QFileInfo(state).path(); }
    QStringList watched() const { return {folder, stateParent(), state}; }
    QString memo() const { return folder + u"/memo.txt"_s; }
    QString backup() const { return folder + u"/backup.txt"_s; }
    QString settings() const { return folder + u"/setting.ini"_s; }
};

Place PlaceFrom(const QStringList &arguments)
{
    return {arguments.value(2), arguments.value(3), arguments.value(4)};
}

// What a child has done so far, for the parent to read after a cut: outside the folders.
void Note(const Place &place, const QString &name, const QByteArray &bytes)
{
    writeBytes(place.side + u"/"_s + name, bytes);
}

void Progress(const Place &place, int done)
{
    Note(place, u"progress"_s, QByteArray::number(done));
}

// The child's saves: two ticks, each with a new text, and the end's save.
int ChildMemo(const Place &place)
{
    const QStringList texts = MemoTexts();
    TMemoSnapshot snapshot;
    auto owned = std::make_unique<PlainDocument>();
    PlainDocument *document = owned.get();
    TMemoStore store(snapshot, std::move(owned),
                     {place.memo(), place.backup(), place.folder, place.state},
                     qEnvironmentVariableIsSet("CHILD_COPY_BACKUP") ? nullptr : HardLinkOver);
    int failures = 0;
    store.OnSaveFailed = [&](const EPlatformError &) { ++failures; };
    store.Load();
    for (int tick = 1; tick <= 2; ++tick) {
        document->Set(texts[tick]);
        store.Tick();
        store.WaitUntilIdle();
        if (failures)
            return 1;
        Progress(place, tick);
    }
    document->Set(texts[3]);
    if (store.SaveAtEnd(true))
        return 1;
    Progress(place, 3);
    return 0;
}

// The settings dialog's OK twice.
int ChildSettings(const Place &place)
{
    TIniFile ini(place.settings());
    for (int version = 1; version <= 2; ++version) {
        WriteMemoSettings(ini, SettingsVersion(version));
        Progress(place, version);
    }
    return 0;
}

// A failing disk: every save while the model's "eio" file exists fails; then it is gone.
int ChildFailingDisk(const Place &place)
{
    const QString eio = place.side + u"/eio"_s;
    writeBytes(eio, {});
    TMemoSnapshot snapshot;
    auto owned = std::make_unique<PlainDocument>();
    PlainDocument *document = owned.get();
    TMemoStore store(snapshot, std::move(owned),
                     {place.memo(), place.backup(), place.folder, place.state}, HardLinkOver);
    QStringList failures;
    int merges = 0;
    store.OnSaveFailed = [&](const EPlatformError &error) { failures << error.message(); };
    store.OnChangesMerged = [&](int, bool) { ++merges; };
    store.Load();
    document->Set(MemoTexts()[1]);
    store.Tick();
    store.WaitUntilIdle();
    Note(place, u"failures"_s, failures.join(u'\n').toUtf8());
    Note(place, u"memo-failed"_s, readBytes(place.memo()));
    QString settingsFailure;
    TIniFile ini(place.settings());
    try {
        WriteMemoSettings(ini, SettingsVersion(1));
    } catch (const EPlatformError &error) {
        settingsFailure = error.message();
    }
    Note(place, u"settings-failure"_s, settingsFailure.toUtf8());
    Note(place, u"settings-failed"_s, readBytes(place.settings()));

    QFile::remove(eio);
    store.Tick();
    store.WaitUntilIdle();
    Note(place, u"memo-retried"_s, readBytes(place.memo()));
    Note(place, u"backup-retried"_s, readBytes(place.backup()));
    Note(place, u"failures-retried"_s, QByteArray::number(failures.size()));
    Note(place, u"merges"_s, QByteArray::number(merges));
    return 0;
}

int RunChild(const QStringList &arguments)
{
    const QString scenario = arguments.value(1);
    const Place place = PlaceFrom(arguments);
    if (scenario == u"memo"_s)
        return ChildMemo(place);
    if (scenario == u"settings"_s)
        return ChildSettings(place);
    if (scenario == u"failing-disk"_s)
        return ChildFailingDisk(place);
    return 2;
}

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

// Makes each folder hold only what its disk had synced, by the model in `side`; what went
// wrong, if anything.
QString RebuildFolders(const QString &side, const QStringList &folders)
{
    if (!QFileInfo::exists(side + u"/names-0"_s))
        return u"the model has no names: was the disk preloaded?"_s;
    // Outer folders first: a folder whose name never reached the disk is gone with its files.
    for (int k = 0; k < folders.size(); ++k) {
        if (!QFileInfo(folders[k]).isDir())
            continue;
        const QByteArray names = readBytes(side + u"/names-%1"_s.arg(k));
        QStringList folderNames;
        for (const QByteArray &line : names.split('\n')) {
            if (line.startsWith("dir\t"))
                folderNames << QFile::decodeName(line.mid(4));
        }
        for (const QString &name : QDir(folders[k]).entryList(QDir::Dirs | QDir::NoDotAndDotDot
                                                               | QDir::Hidden)) {
            if (!folderNames.contains(name)
                && !QDir(folders[k] + u"/"_s + name).removeRecursively())
                return u"cannot remove "_s + name;
        }
        // Files the model leaves out (the program in its own folder) stay as they are.
        const QStringList ignored =
            qEnvironmentVariable("POWERCUT_IGNORE").split(u':', Qt::SkipEmptyParts);
        for (const QString &name : QDir(folders[k]).entryList(QDir::Files | QDir::Hidden)) {
            if (!ignored.contains(name) && !QFile::remove(folders[k] + u"/"_s + name))
                return u"cannot remove "_s + name;
        }
        // A file under two names gets both again, as hard links.
        QMap<QByteArray, QString> madeFor;
        for (const QByteArray &line : names.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0 || line.startsWith("dir\t"))
                continue;
            const QByteArray id = line.left(tab);
            const QString path = folders[k] + u"/"_s + QFile::decodeName(line.mid(tab + 1));
            if (madeFor.contains(id)) {
                if (::link(QFile::encodeName(madeFor[id]).constData(),
                           QFile::encodeName(path).constData())
                    != 0)
                    return u"cannot link "_s + path;
                continue;
            }
            // Never synced: the disk holds none of its bytes.
            const QByteArray data = readBytes(side + u"/data/"_s + QString::fromLatin1(id));
            writeBytes(path, data.isNull() ? QByteArray("") : data);
            madeFor.insert(id, path);
        }
    }
    return {};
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
    const Place place{dir.filePath(u"memo"_s), dir.filePath(u"state/versions"_s),
                      dir.filePath(u"model"_s)};
    QDir().mkpath(place.folder);
    QDir().mkpath(place.stateParent());
    if (scenario == u"settings"_s) {
        writeBytes(place.settings(), OldSettings);
        return place;
    }
    writeBytes(place.settings(), OldSettings);
    writeBytes(place.backup(), OldBackup);
    if (options.linkedMemo) {
        // memo.txt is a second name of the user's own file.
        const QString notes = place.folder + u"/notes.txt"_s;
        writeBytes(notes, MemoVersions().first());
        ::link(QFile::encodeName(notes).constData(), QFile::encodeName(place.memo()).constData());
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
        environment.insert(u"CHILD_COPY_BACKUP"_s, u"1"_s);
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
    for (const bool noExchange : {false, true}) {
        for (const bool copyBackup : {false, true}) {
            for (const bool linkedMemo : {false, true}) {
                QTest::addRow("backup %s, memo.txt %s%s", copyBackup ? "copied" : "hard-linked",
                              linkedMemo ? "a second name" : "a file",
                              noExchange ? ", no exchange of names" : "")
                    << copyBackup << linkedMemo << noExchange;
            }
        }
    }
}

// After every cut memo.txt and backup.txt are each one whole earlier text, never older than
// the last save that was reported done; a run to its end leaves the end's text.
void TestPowerCut::memoAtEveryStep()
{
    QFETCH(bool, copyBackup);
    QFETCH(bool, linkedMemo);
    QFETCH(bool, noExchange);
    Options options;
    options.copyBackup = copyBackup;
    options.linkedMemo = linkedMemo;
    options.noExchange = noExchange;
    const QList<QByteArray> memos = MemoVersions();
    // backup.txt takes the memo before each save: the old backup, then each text but the last.
    const QList<QByteArray> backups = QList<QByteArray>{OldBackup} + memos.mid(0, 3);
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
        QCOMPARE(readBytes(place.settings()), OldSettings);
        // Anything else is a save's temporary, with a whole text.
        const QMap<QString, QByteArray> files = FilesIn(place.folder);
        for (auto it = files.begin(); it != files.end(); ++it) {
            if (QStringList{u"memo.txt"_s, u"backup.txt"_s, u"notes.txt"_s, u"setting.ini"_s}
                    .contains(it.key()))
                continue;
            QVERIFY2(it.key().contains(u".velmora-"_s),
                     qPrintable(u"a stray file at "_s + where));
            QVERIFY2(memos.contains(it.value()) || it.value() == OldBackup,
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
    QList<QByteArray> versions{OldSettings};
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"setting.ini"_s);
        writeBytes(file, OldSettings);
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
        QCOMPARE(note(u"settings-failed"_s), OldSettings);

    QCOMPARE(note(u"memo-retried"_s), memos[1]);
    QCOMPARE(note(u"failures-retried"_s), "1");
    // backup.txt took memo.txt as it was before the save, once: never the new text.
    QCOMPARE(note(u"backup-retried"_s), memos[0]);
    // The memo's own unsynced file is not taken for another program's text.
    QCOMPARE(note(u"merges"_s), "0");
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
