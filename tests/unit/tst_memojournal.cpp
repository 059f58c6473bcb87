// The crash journal, on its own and in the keeper of memo.txt: the unsaved text reaches the
// local state folder about a second after an edit, private, naming the memo.txt it was
// written over; it goes once memo.txt holds the text; the next start takes it back as one
// edit only while memo.txt is still that file. And the last place for a text that nothing
// else could take at the end.
#include "filestamp.h"
#include "lastresort.h"
#include "memogenerations.h"
#include "memojournal.h"
#include "memostore.h"

#include "../support/plaindocument.h"
#include "../support/scratchfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::setReadOnly;
using ScratchFiles::writeBytes;

namespace {

int ModeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The journal's text and the stamp it names, when the file is a journal.
std::optional<MemoJournal::Entry> JournalAt(const QString &path)
{
    return QFileInfo::exists(path) ? MemoJournal::Decode(readBytes(path)) : std::nullopt;
}

} // namespace

class TestMemoJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theTimerRunsOnlyBetweenAnEditAndItsWrite();
    void typingWithoutAPauseIsStillJournaled();
    void writesAreCoalescedAndPrivate();
    void theKeeperJournalsAndRemovesOnceSaved();
    void afterASaveTheJournalNamesTheNewMemoTxt();
    void theNextStartTakesItBack_data();
    void theNextStartTakesItBack();
    void theEndRemovesItOrKeepsItForTheNextStart();
    void theLastPlace_data();
    void theLastPlace();
    void anEndWithNowhereToKeepTheText();

private:
    void start(const QByteArray &memo, bool writeMemo = true);
    QString memo() const { return m_dir->filePath(u"memo.txt"_s); }
    QString state() const { return m_dir->filePath(u"state"_s); }
    QString journal() const { return TMemoJournal::PathFor(state()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    TMemoSnapshot m_snapshot;
    PlainDocument *m_document = nullptr;
    std::unique_ptr<TMemoStore> m_store;
    int m_taken = 0;
};

void TestMemoJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_taken = 0;
}

void TestMemoJournal::cleanup()
{
    m_store.reset();
    m_snapshot.Clear();
}

void TestMemoJournal::start(const QByteArray &bytes, bool writeMemo)
{
    if (writeMemo)
        writeBytes(memo(), bytes);
    m_store.reset();
    m_snapshot.Clear();
    auto document = std::make_unique<PlainDocument>();
    document->text = u"default\n"_s;
    m_document = document.get();
    m_store = std::make_unique<TMemoStore>(
        m_snapshot, std::move(document),
        TMemoStore::Files{memo(), m_dir->filePath(u"backup.txt"_s), m_dir->path(), state()},
        nullptr);
    m_store->OnJournalTaken = [this] { ++m_taken; };
    m_store->Load();
}

// Idle costs nothing: no timer runs before an edit or after the write it led to, and edits
// in a burst lead to one write.
void TestMemoJournal::theTimerRunsOnlyBetweenAnEditAndItsWrite()
{
    TMemoJournal journal(this->journal());
    int due = 0;
    journal.OnDue = [&] { ++due; };
    QVERIFY(!journal.IsDue());
    for (int i = 0; i < 50; ++i)
        journal.Edited();
    QVERIFY(journal.IsDue());
    QTRY_COMPARE(due, 1);
    QVERIFY(!journal.IsDue());
    QTest::qWait(0);
    QCOMPARE(due, 1);

    // Without a state folder there is no journal, and no timer either.
    TMemoJournal none{QString()};
    none.Edited();
    QVERIFY(!none.IsDue());
}

// An edit does not put off the write it is waiting for: a user who types without a pause is
// journaled all the same.
void TestMemoJournal::typingWithoutAPauseIsStillJournaled()
{
    TMemoJournal journal(this->journal());
    int due = 0;
    journal.OnDue = [&] { ++due; };
    QTimer typist;
    typist.setInterval(TMemoJournal::DelayMs / 10);
    connect(&typist, &QTimer::timeout, &journal, [&] { journal.Edited(); });
    journal.Edited();
    typist.start();
    QTRY_VERIFY_WITH_TIMEOUT(due > 0, 30'000);
    QVERIFY(typist.isActive());
}

// The newest of many writes asked for in a row is the one the file ends with; the file is its
// owner's alone, and a text that memo.txt holds removes it.
void TestMemoJournal::writesAreCoalescedAndPrivate()
{
    TMemoJournal journal(this->journal());
    const FileStamp over = FileStamp::Of(memo());
    for (int i = 1; i <= 20; ++i)
        journal.Write(u"line\n"_s.repeated(i), u"saved\n"_s, over);
    journal.Wait();
    const auto entry = JournalAt(journal.Path());
    QVERIFY(entry);
    QCOMPARE(entry->bytes, QByteArray("line\r\n").repeated(20));
    QCOMPARE(entry->over, over);
    QCOMPARE(ModeOf(journal.Path()), 0600);
    // State folders are the user's own too.
    QCOMPARE(ModeOf(state()), 0700);

    journal.Write(u"saved\n"_s, u"saved\n"_s, over);
    journal.Wait();
    QVERIFY(!QFileInfo::exists(journal.Path()));
}

// The keeper: the journal about a second after typing, memo.txt untouched until the tick;
// gone once the tick's save holds the text. Each memo folder has a journal of its own.
void TestMemoJournal::theKeeperJournalsAndRemovesOnceSaved()
{
    start("seed\r\n");
    const FileStamp loaded = FileStamp::Of(memo());
    m_document->Type(u"typed"_s);
    QTRY_VERIFY(JournalAt(journal()));
    QCOMPARE(JournalAt(journal())->bytes, QByteArray("seed\r\ntyped"));
    QCOMPARE(JournalAt(journal())->over, loaded);
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\n"));
    QCOMPARE(FileStamp::Of(memo()), loaded);

    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\ntyped"));
    QTRY_VERIFY(!QFileInfo::exists(journal()));

    const QString a = TMemoJournal::PathFor(MemoGenerations::DirFor(u"/a/"_s, u"/s"_s, {}));
    const QString b = TMemoJournal::PathFor(MemoGenerations::DirFor(u"/b/"_s, u"/s"_s, {}));
    QVERIFY(a.startsWith(u"/s/velmora/"_s) && a.endsWith(u"/journal.txt"_s));
    QVERIFY(a != b);
}

// Typing goes on while a save is on its way: once it lands, the journal is written over the
// memo.txt that save made, so that the next start still takes it.
void TestMemoJournal::afterASaveTheJournalNamesTheNewMemoTxt()
{
    start("seed\r\n");
    m_document->Type(u"one\n"_s);
    m_store->Tick();
    m_document->Type(u"two\n"_s);
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\none\r\n"));
    QTRY_VERIFY(JournalAt(journal()) && JournalAt(journal())->over == FileStamp::Of(memo()));
    QCOMPARE(JournalAt(journal())->bytes, QByteArray("seed\r\none\r\ntwo\r\n"));

    // Killed here: the next start has what was typed, as one edit, saved at the next tick.
    m_store.reset();
    start({}, false);
    QCOMPARE(m_document->text, u"seed\none\ntwo\n"_s);
    QCOMPARE(m_document->replaced, 1);
    QCOMPARE(m_taken, 1);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\none\r\ntwo\r\n"));
    QTRY_VERIFY(!QFileInfo::exists(journal()));
}

// What the next start does with a journal it finds.
void TestMemoJournal::theNextStartTakesItBack_data()
{
    QTest::addColumn<bool>("memoBefore");   // memo.txt was there when the journal was written
    QTest::addColumn<QByteArray>("journaled");
    QTest::addColumn<QByteArray>("memoNow"); // memo.txt at the start (null: none)
    QTest::addColumn<bool>("sameFile");     // memo.txt is still the file the journal names
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("keptAsGeneration");

    QTest::newRow("written over this memo.txt: taken")
        << true << QByteArray("old\r\ntyped") << QByteArray("old\r\n") << true
        << u"old\ntyped"_s << false;
    QTest::newRow("no memo.txt then nor now: taken")
        << false << QByteArray("typed") << QByteArray() << true << u"typed"_s << false;
    QTest::newRow("memo.txt saved since (another machine's text): kept aside")
        << true << QByteArray("old\r\ntyped") << QByteArray("theirs\r\n") << false
        << u"theirs\n"_s << true;
    QTest::newRow("memo.txt holds the text already: dropped")
        << true << QByteArray("old\r\ntyped") << QByteArray("old\r\ntyped") << false
        << u"old\ntyped"_s << false;
    QTest::newRow("an empty file left by a killed first write: dropped")
        << true << QByteArray() << QByteArray("old\r\n") << true << u"old\n"_s << false;
}

void TestMemoJournal::theNextStartTakesItBack()
{
    QFETCH(bool, memoBefore);
    QFETCH(QByteArray, journaled);
    QFETCH(QByteArray, memoNow);
    QFETCH(bool, sameFile);
    QFETCH(QString, shown);
    QFETCH(bool, keptAsGeneration);

    if (memoBefore)
        writeBytes(memo(), "old\r\n");
    QVERIFY(QDir().mkpath(state()));
    const FileStamp written = FileStamp::Of(memo());
    writeBytes(journal(),
               journaled.isEmpty() ? QByteArray() : MemoJournal::Encode(journaled, written));
    if (!sameFile) {
        writeBytes(memo() + u".new"_s, memoNow);
        QVERIFY(QFile::rename(memo(), memo() + u".old"_s));
        QVERIFY(QFile::rename(memo() + u".new"_s, memo()));
    }
    start({}, false);
    QCOMPARE(m_document->text, shown);
    const bool taken = memoNow != journaled && sameFile && !journaled.isEmpty();
    QCOMPARE(m_taken, taken ? 1 : 0);
    QCOMPARE(m_document->replaced, taken ? 1 : 0);
    const QStringList generations = MemoGenerations::Files(state());
    QCOMPARE(generations.size(), keptAsGeneration ? 1 : 0);
    if (keptAsGeneration)
        QCOMPARE(readBytes(generations.first()), journaled);
    // Taken: it stays until memo.txt holds the text; else it goes.
    m_store->WaitUntilIdle();
    QTRY_COMPARE(QFileInfo::exists(journal()), taken);
    if (taken) {
        m_store->Tick();
        m_store->WaitUntilIdle();
        QCOMPARE(readBytes(memo()), journaled);
    }
}

// An end that saves removes the journal before it returns; an end that fails leaves the text
// in it, over the memo.txt that is still there, for the next start.
void TestMemoJournal::theEndRemovesItOrKeepsItForTheNextStart()
{
    start("seed\r\n");
    m_document->Type(u"saved at the end"_s);
    QTRY_VERIFY(QFileInfo::exists(journal()));
    QVERIFY(!m_store->SaveAtEnd(true));
    QVERIFY(!QFileInfo::exists(journal()));

    start("seed\r\n");
    setReadOnly(memo(), true);
    m_document->Type(u"not saved"_s);
    const auto failure = m_store->SaveAtEnd(true);
    QVERIFY(failure);
    QVERIFY(!failure->lost);
    QCOMPARE(readBytes(failure->keptAt), QByteArray("seed\r\nnot saved"));
    QCOMPARE(JournalAt(journal())->bytes, QByteArray("seed\r\nnot saved"));
    m_store.reset();
    start({}, false);
    QCOMPARE(m_document->text, u"seed\nnot saved"_s);
    QCOMPARE(m_taken, 1);
}

void TestMemoJournal::theLastPlace_data()
{
    QTest::addColumn<QStringList>("folders"); // relative to the scratch folder
    QTest::addColumn<int>("takenBy");         // the index of the folder that takes it; -1: none

    QTest::newRow("the first folder") << QStringList{u"runtime"_s, u"tmp"_s} << 0;
    QTest::newRow("the first missing: the second")
        << QStringList{u"missing"_s, u"tmp"_s} << 1;
    QTest::newRow("a file is no folder") << QStringList{u"afile"_s, u"tmp"_s} << 1;
    QTest::newRow("none") << QStringList{u"missing"_s, u"afile"_s} << -1;
}

// The last place takes a new file with a name of its own at each keep, private to its owner.
void TestMemoJournal::theLastPlace()
{
    QFETCH(QStringList, folders);
    QFETCH(int, takenBy);
    QDir scratch(m_dir->path());
    QVERIFY(scratch.mkdir(u"runtime"_s) && scratch.mkdir(u"tmp"_s));
    writeBytes(scratch.filePath(u"afile"_s), "x");
    QStringList paths;
    for (const QString &folder : folders)
        paths << scratch.filePath(folder);

    const QString first = LastResort::Keep("text", paths);
    const QString second = LastResort::Keep("text", paths);
    if (takenBy < 0) {
        QVERIFY(first.isEmpty() && second.isEmpty());
        return;
    }
    QCOMPARE(QFileInfo(first).path(), paths[takenBy]);
    QVERIFY(first != second);
    QVERIFY2(QFileInfo(first).fileName().startsWith(u"velmora-unsaved-"_s), qPrintable(first));
    QCOMPARE(readBytes(first), QByteArray("text"));
    QCOMPARE(ModeOf(first), 0600);

    // The runtime folder comes first only when it is a folder of this user's, named by an
    // absolute path; TMPDIR only when it is a folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.filePath(u"runtime"_s)));
    QCOMPARE(LastResort::Folders().value(0), scratch.filePath(u"runtime"_s));
    qputenv("XDG_RUNTIME_DIR", "runtime");
    qputenv("TMPDIR", QFile::encodeName(scratch.filePath(u"missing"_s)));
    QCOMPARE(LastResort::Folders(), QStringList{u"/tmp"_s});
    qputenv("TMPDIR", QFile::encodeName(scratch.filePath(u"tmp"_s)));
    QCOMPARE(LastResort::Folders(), (QStringList{scratch.filePath(u"tmp"_s), u"/tmp"_s}));
    runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    temp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temp);
}

// Neither the memo's folder nor the state folder takes the text at the end: it goes to the
// runtime folder; with that gone too, the failure says the text was lost.
void TestMemoJournal::anEndWithNowhereToKeepTheText()
{
    const QString runtime = m_dir->filePath(u"runtime"_s);
    QVERIFY(QDir().mkdir(runtime));
    // A state folder that cannot be made: its parent is a file.
    writeBytes(state(), "not a folder");

    for (const bool kept : {true, false}) {
        writeBytes(memo(), "seed\r\n");
        m_store.reset();
        m_snapshot.Clear();
        auto document = std::make_unique<PlainDocument>();
        m_document = document.get();
        TMemoStore::Files files{memo(), m_dir->filePath(u"backup.txt"_s), m_dir->path(), state()};
        files.lastResort = QStringList{runtime + u"/missing"_s};
        if (kept)
            files.lastResort << runtime;
        m_store = std::make_unique<TMemoStore>(m_snapshot, std::move(document), files, nullptr);
        m_store->Load();
        setReadOnly(memo(), true);
        m_document->Type(u"typed"_s);
        const auto failure = m_store->SaveAtEnd(true);
        setReadOnly(memo(), false);
        QVERIFY(failure);
        QCOMPARE(failure->lost, !kept);
        if (kept) {
            QCOMPARE(QFileInfo(failure->keptAt).path(), runtime);
            QCOMPARE(readBytes(failure->keptAt), QByteArray("seed\r\ntyped"));
        } else {
            QVERIFY2(failure->keptAt.isEmpty(), qPrintable(failure->keptAt));
        }
    }
}

QTEST_GUILESS_MAIN(TestMemoJournal)
#include "tst_memojournal.moc"
