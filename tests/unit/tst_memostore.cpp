// The keeper of memo.txt on its own, with a plain text for an editor: it alone decides what
// memo.txt holds, and never writes over, loses or duplicates what another program put there,
// whichever way it comes (their memo.txt, a file renamed in during a save, a sync engine's
// conflict copy, a session's end in between).
#include "filestamp.h"
#include "linemerge.h"
#include "memodocument.h"
#include "memofile.h"
#include "memogenerations.h"
#include "memostore.h"

#include "../support/plaindocument.h"
#include "../support/scratchfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

// A file that another program (a sync engine) renames in at the backup copy, that is after the
// save's look at memo.txt and before its replacement.
QString slipInto;
QByteArray slipBytes;

bool renameInDuringTheCopy(const QString &, const QString &)
{
    if (!slipInto.isEmpty()) {
        writeBytes(slipInto + u".tmp"_s, slipBytes);
        std::rename(QFile::encodeName(slipInto + u".tmp"_s).constData(),
                    QFile::encodeName(slipInto).constData());
        slipInto.clear();
    }
    return false;
}

} // namespace

class TestMemoStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theirTextTakenQuietlyOrMerged();
    void aFileRenamedInDuringTheSaveIsMergedAndSavedAgain();
    void theirSideWonTheConflict();
    void bothEditedWhileOneWasOffline();
    void aThirdMachineThatNeverHadTheWord();
    void aLineCutOffMidWordIsFinishedOnce();
    void aMarkedBlockMergedElsewhereIsToldOf();
    void twoTextsGoneBetweenSettle_data();
    void twoTextsGoneBetweenSettle();
    void aSessionsEndThenMoreTyping();
    void anEndWithoutAnEditLeavesMemoTxt();
    void anEditUndoneNeedsNoReadOut();
    void anEditUndoneBackPastATextTakenInIsSaved();

private:
    void start(const QByteArray &memo);
    // Another program replaces memo.txt by a rename, as a sync engine does.
    void replaceMemo(const QByteArray &bytes, const QString &aside = {});
    QString memo() const { return m_dir->filePath(u"memo.txt"_s); }
    QStringList folderFiles() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    TMemoSnapshot m_snapshot;
    PlainDocument *m_document = nullptr;
    std::unique_ptr<TMemoStore> m_store;
    QList<int> m_notices;
    QStringList m_failures;
};

void TestMemoStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_notices.clear();
    m_failures.clear();
}

void TestMemoStore::cleanup()
{
    m_store.reset();
    m_snapshot.Clear();
}

void TestMemoStore::start(const QByteArray &bytes)
{
    writeBytes(memo(), bytes);
    auto document = std::make_unique<PlainDocument>();
    m_document = document.get();
    m_store = std::make_unique<TMemoStore>(
        m_snapshot, std::move(document),
        TMemoStore::Files{memo(), m_dir->filePath(u"backup.txt"_s), m_dir->path(),
                          m_dir->filePath(u"state"_s)},
        renameInDuringTheCopy);
    m_store->OnChangesMerged = [this](int changes, bool) { m_notices << changes; };
    m_store->OnSaveFailed = [this](const EPlatformError &error) { m_failures << error.message(); };
    m_store->Load();
}

void TestMemoStore::replaceMemo(const QByteArray &bytes, const QString &aside)
{
    if (!aside.isEmpty())
        QVERIFY(QFile::rename(memo(), m_dir->filePath(aside)));
    writeBytes(memo() + u".syncthing"_s, bytes);
    QVERIFY(std::rename(QFile::encodeName(memo() + u".syncthing"_s).constData(),
                        QFile::encodeName(memo()).constData())
            == 0);
}

// An edit undone back to the text loaded, or to the text last saved: the tick reads nothing
// out and memo.txt stays as it is.
void TestMemoStore::anEditUndoneNeedsNoReadOut()
{
    start("seed\r\n");
    const FileStamp loaded = FileStamp::Of(memo());
    m_document->Type(u"typed"_s);
    m_document->Set(u"seed\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->readOuts, 0);
    QCOMPARE(FileStamp::Of(memo()), loaded);

    m_document->Type(u"a\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->readOuts, 1);
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\na\r\n"));
    const FileStamp saved = FileStamp::Of(memo());
    m_document->Type(u"b"_s);
    m_document->Set(u"seed\na\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->readOuts, 1);
    QCOMPARE(FileStamp::Of(memo()), saved);
    // And the next edit is read out and saved as ever.
    m_document->Type(u"c\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->readOuts, 2);
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\na\r\nc\r\n"));
}

// The editor's undo goes back past another machine's text that was taken in, to the text this
// machine last read: that is not what memo.txt holds now, and it is read out and saved.
void TestMemoStore::anEditUndoneBackPastATextTakenInIsSaved()
{
    start("seed\r\n");
    m_document->Type(u"a\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    replaceMemo("seed\r\na\r\ntheirs\r\n");
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, u"seed\na\ntheirs\n"_s);
    const int readOuts = m_document->readOuts;

    m_document->Set(u"seed\na\n"_s);
    QVERIFY(m_document->IsAsLastRead());
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->readOuts, readOuts + 1);
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\na\r\n"));
}

QStringList TestMemoStore::folderFiles() const
{
    QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    files.removeAll(u"backup.txt"_s);
    return files;
}

// Without an edit their text is simply taken (memo.txt left as they wrote it, no notice); with
// one it is merged (memo.txt's lines first), saved at once and told, a burst at a time.
void TestMemoStore::theirTextTakenQuietlyOrMerged()
{
    start("one\r\n");
    replaceMemo("one\r\ntwo\r\n");
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, u"one\ntwo\n"_s);
    QCOMPARE(readBytes(memo()), QByteArray("one\r\ntwo\r\n"));

    m_document->Type(u"mine\n"_s);
    replaceMemo("one\r\ntwo\r\ntheirs\r\n");
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("one\r\ntwo\r\ntheirs\r\nmine\r\n"));
    QCOMPARE(m_document->text, u"one\ntwo\ntheirs\nmine\n"_s);
    QTRY_COMPARE(m_notices, QList<int>{1});
}

// Between the save's look at memo.txt and its replacement a sync engine renames its file in:
// the exchange of names brings it to light, it is merged and saved; nothing of either is lost.
void TestMemoStore::aFileRenamedInDuringTheSaveIsMergedAndSavedAgain()
{
    start("seed\r\n");
    m_document->Type(u"mine\n"_s);
    slipInto = memo();
    slipBytes = "seed\r\ntheirs\r\n";
    m_store->Tick();
    m_store->WaitUntilIdle();
    QVERIFY(slipInto.isEmpty());
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\nmine\r\ntheirs\r\n"));
    QCOMPARE(m_document->text, u"seed\nmine\ntheirs\n"_s);
    QCOMPARE(folderFiles(), QStringList{u"memo.txt"_s});
}

// Two machines saved at once; the sync engine kept theirs as memo.txt and this machine's save
// as a conflict copy. Their text was edited from the seed, not from this machine's save: what
// this machine typed stays, after their line (memo.txt's comes first, as on the other machine,
// which merges the copy), and the copy, its own text, goes.
void TestMemoStore::theirSideWonTheConflict()
{
    start("seed\r\n");
    m_document->Type(u"a1\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\na1\r\n"));

    replaceMemo("seed\r\nb1\r\n", u"memo.sync-conflict-20270101-000000-AAAAAAA.txt"_s);
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, u"seed\nb1\na1\n"_s);
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\nb1\r\na1\r\n"));
    QCOMPARE(folderFiles(), QStringList{u"memo.txt"_s});
}

// Three machines: this one saved q and c1 at once; a moment later memo.txt holds a text from a
// machine that had q from a third one's merge but never c1. The closest text here holds c1,
// yet their text was written too soon after c1 was saved to have had it: c1 stays.
void TestMemoStore::aThirdMachineThatNeverHadTheWord()
{
    start("s\r\n");
    m_document->Type(u"q\nc1\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    replaceMemo("s\r\nq\r\nb1\r\n");
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, u"s\nq\nb1\nc1\n"_s);
    QCOMPARE(readBytes(memo()), QByteArray("s\r\nq\r\nb1\r\nc1\r\n"));
}

// Another machine's save caught a line while it was being typed; its next save brings the line
// finished. The cut line was theirs, never typed here: it is finished once, not kept beside
// the finished one, whether this machine typed nothing since or a line of its own.
void TestMemoStore::aLineCutOffMidWordIsFinishedOnce()
{
    for (const bool typedHere : {false, true}) {
        start("s\r\nmine\r\n");
        replaceMemo("s\r\nmine\r\ntyped on A wh");
        m_store->FolderChanged();
        m_store->WaitUntilIdle();
        QCOMPARE(m_document->text, u"s\nmine\ntyped on A wh"_s);
        if (typedHere) {
            m_document->Set(u"s\nmine here\ntyped on A wh"_s);
            m_store->Tick();
            m_store->WaitUntilIdle();
        }
        replaceMemo("s\r\nmine\r\ntyped on A while B was away\r\n");
        m_store->FolderChanged();
        m_store->WaitUntilIdle();
        const QString line = typedHere ? u"mine here"_s : u"mine"_s;
        QCOMPARE(m_document->text, u"s\n"_s + line + u"\ntyped on A while B was away\n"_s);
        m_store->Tick();
        m_store->WaitUntilIdle();
        QCOMPARE(readBytes(memo()), MemoFile::toBytes(m_document->text));
        cleanup();
        init();
    }
}

// Both machines changed a line while apart, and the other one merged first: its text, with
// this machine's line and a marked block, is taken as it is, and told of as a merge here is.
void TestMemoStore::aMarkedBlockMergedElsewhereIsToldOf()
{
    bool conflicted = false;
    start("1\r\n2\r\n");
    m_store->OnChangesMerged = [&](int changes, bool blocks) {
        m_notices << changes;
        conflicted |= blocks;
    };
    m_document->Set(u"1\n2 here\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    const QString merged = u"1\n2 here\n"_s + QString::fromUtf16(LineMerge::BlockBegin)
                           + u"\n2 there\n"_s + QString::fromUtf16(LineMerge::BlockEnd) + u"\n"_s;
    replaceMemo(MemoFile::toBytes(merged));
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, merged);
    QTRY_COMPARE(m_notices, QList<int>{1});
    QVERIFY(conflicted);
}

// Two machines that went between two texts, each its own way: memo.txt brings back a text
// this machine had, and this machine holds the other. Both machines keep the same one, `kept`,
// so that neither saves its own over the other's for ever: of the same lines in another order
// the one that sorts first; of two where one lacks a line the other holds (one machine took
// it for deleted, another for its own) the one that loses no line.
void TestMemoStore::twoTextsGoneBetweenSettle_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("other");

    QTest::newRow("the same lines in another order")
        << QByteArray("s\r\na\r\nb\r\n") << QByteArray("s\r\nb\r\na\r\n");
    QTest::newRow("one lacking a line the other holds")
        << QByteArray("s\r\nq\r\nc20\r\n") << QByteArray("s\r\nq\r\n");
}

void TestMemoStore::twoTextsGoneBetweenSettle()
{
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, other);
    const QString keptText = MemoFile::fromBytes(kept).text;

    start(kept);
    replaceMemo(other);
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, MemoFile::fromBytes(other).text);

    // The one both keep comes back: taken, and memo.txt left as the other wrote it.
    replaceMemo(kept);
    const FileStamp theirs = FileStamp::Of(memo());
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, keptText);
    QCOMPARE(FileStamp::Of(memo()), theirs);

    // The other comes back: this machine's stays, and is saved over it.
    replaceMemo(other);
    m_store->FolderChanged();
    m_store->WaitUntilIdle();
    QCOMPARE(m_document->text, keptText);
    QCOMPARE(readBytes(memo()), kept);
}

// Both machines had the text; then one went offline and both edited. The sync engine keeps
// one side as memo.txt and the other as a conflict copy: additions once, a deletion honoured,
// the line both changed in one marked block, the final break kept.
void TestMemoStore::bothEditedWhileOneWasOffline()
{
    start("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");

    // Here: line 2 changed, a line added at the end.
    m_document->Set(u"1\n2 here\n3\n4\n5\n6\nadded here\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    // There: line 2 changed otherwise, a line added in the middle, line 5 deleted; their side
    // lost the conflict, and reaches this machine as a copy.
    writeBytes(m_dir->filePath(u"memo.sync-conflict-20270101-000000-BBBBBBB.txt"_s),
               "1\r\n2 there\r\n3\r\nmiddle there\r\n4\r\n6\r\n");
    m_store->FolderChanged();
    m_store->WaitUntilIdle();

    const QString begin = QString::fromUtf16(u"===== 他の端末で変更された内容 =====");
    const QString end = QString::fromUtf16(u"===== ここまで =====");
    const QString merged = u"1\n2 here\n"_s + begin + u"\n2 there\n"_s + end
                           + u"\n3\nmiddle there\n4\n6\nadded here\n"_s;
    QCOMPARE(m_document->text, merged);
    QCOMPARE(readBytes(memo()), MemoFile::toBytes(merged));
    QCOMPARE(folderFiles(), QStringList{u"memo.txt"_s});
    QTRY_COMPARE(m_notices, QList<int>{1});
}

// A session's end saves, and the session goes on (the logout was cancelled): what is typed
// next is the user's own, saved as such, with nothing merged and nothing told.
void TestMemoStore::aSessionsEndThenMoreTyping()
{
    start("seed\r\n");
    m_document->Type(u"before\n"_s);
    QVERIFY(!m_store->SaveAtEnd(false));
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\nbefore\r\n"));
    m_document->Type(u"after\n"_s);
    m_store->Tick();
    m_store->WaitUntilIdle();
    QCOMPARE(readBytes(memo()), QByteArray("seed\r\nbefore\r\nafter\r\n"));
    QCOMPARE(m_document->text, u"seed\nbefore\nafter\n"_s);
    QCoreApplication::processEvents();
    QCOMPARE(m_notices, QList<int>());
}

// Nothing edited: the end leaves memo.txt's bytes and time, a file another program wrote with
// its own line breaks too (a sync engine takes a new time for an edit); backup.txt takes it.
// The writes that wait for the disk beside it come with the end's job.
void TestMemoStore::anEndWithoutAnEditLeavesMemoTxt()
{
    start("seed\r\n");
    replaceMemo("seed\ntheirs\n");
    m_store->FolderChanged();
    const QDateTime written = QFileInfo(memo()).lastModified();
    QVERIFY(!m_store->SaveAtEnd(true));
    QCOMPARE(readBytes(memo()), QByteArray("seed\ntheirs\n"));
    QCOMPARE(QFileInfo(memo()).lastModified(), written);
    QCOMPARE(readBytes(m_dir->filePath(u"backup.txt"_s)), QByteArray("seed\ntheirs\n"));
    // Their text is noted, for the next run, as the last one another machine gave.
    QCOMPARE(readBytes(m_dir->filePath(u"state/shared.txt"_s)), QByteArray("seed\r\ntheirs\r\n"));
}

QTEST_GUILESS_MAIN(TestMemoStore)
#include "tst_memostore.moc"
