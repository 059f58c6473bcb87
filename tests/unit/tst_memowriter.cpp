// The memo's saving thread: a save compares, keeps the backup and replaces memo.txt only when
// the text changed; another program's text found before the save is handed back unwritten,
// one renamed in between the look and the replacement is handed back after it, never lost;
// failures come back with the program's message; outcomes reach the owner's thread.
#include "memowriter.h"

#include "memofile.h"
#include "memogenerations.h"

#include "../support/scratchfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;
using Kind = MemoWriteOutcome::Kind;

namespace {

// The file another program (a sync engine) renames over memo.txt while the save is under way:
// at the backup copy, after the save's look at memo.txt and before its replacement.
QString slipIn;

bool renameInDuringTheCopy(const QString &, const QString &)
{
    if (!slipIn.isEmpty()) {
        writeBytes(slipIn + u".theirs"_s, "start\r\ntheirs\r\n");
        std::rename(QFile::encodeName(slipIn + u".theirs"_s).constData(),
                    QFile::encodeName(slipIn).constData());
        slipIn.clear();
    }
    return false;
}

// memo.txt as the keeper's snapshot has it: the text and the stamp, not the bytes.
MemoBase baseOf(const QByteArray &bytes, const QString &path)
{
    const MemoFile::Content content = MemoFile::fromBytes(bytes);
    return {content.text, QByteArray(), FileStamp::Of(path), content.exact};
}

} // namespace

class TestMemoWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savesOnlyAChangedText_data();
    void savesOnlyAChangedText();
    void theFilesOwnBytesAreKept_data();
    void theFilesOwnBytesAreKept();
    void anotherTextBeforeTheSaveIsHandedBack();
    void aRenameBetweenTheLookAndTheReplacementIsNeverLost();
    void failureComesBackWithTheMessage();
    void outcomesReachTheOwnersThread();

private:
    MemoWriteOutcome run(const QString &editorText, bool atEnd = false);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_memo;
    QString m_backup;
    QString m_generations;
};

void TestMemoWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_memo = m_dir->filePath(u"memo.txt"_s);
    m_backup = m_dir->filePath(u"backup.txt"_s);
    m_generations = m_dir->filePath(u"state"_s);
    writeBytes(m_memo, "start\r\n");
}

MemoWriteOutcome TestMemoWriter::run(const QString &editorText, bool atEnd)
{
    TMemoWriter writer(m_memo, m_backup, renameInDuringTheCopy);
    const MemoWriteJob job(editorText, baseOf("start\r\n", m_memo), atEnd, m_generations);
    return writer.RunNow(job);
}

// The editor's raw text (its block separators are the memo's line breaks) against memo.txt.
void TestMemoWriter::savesOnlyAChangedText_data()
{
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QByteArray>("backup"); // null: none

    QTest::newRow("unchanged: nothing written, no backup")
        << u"start\u2029"_s << false << int(Kind::Unchanged) << QByteArray("start\r\n")
        << QByteArray();
    QTest::newRow("unchanged at an end: the backup all the same")
        << u"start\n"_s << true << int(Kind::Unchanged) << QByteArray("start\r\n")
        << QByteArray("start\r\n");
    QTest::newRow("changed: encoded, the backup the file before")
        << u"start\u2029日本語"_s << false << int(Kind::Saved)
        << QByteArray("start\r\n\x93\xfa\x96\x7b\x8c\xea") << QByteArray("start\r\n");
}

void TestMemoWriter::savesOnlyAChangedText()
{
    QFETCH(QString, editorText);
    QFETCH(bool, atEnd);
    QFETCH(int, kind);
    QFETCH(QByteArray, memo);
    QFETCH(QByteArray, backup);

    const QDateTime before = QFileInfo(m_memo).lastModified();
    const MemoWriteOutcome outcome = run(editorText, atEnd);
    QCOMPARE(int(outcome.kind), kind);
    QCOMPARE(readBytes(m_memo), memo);
    QCOMPARE(QFile::exists(m_backup), !backup.isNull());
    if (!backup.isNull())
        QCOMPARE(readBytes(m_backup), backup);
    if (outcome.kind == Kind::Unchanged) {
        QCOMPARE(QFileInfo(m_memo).lastModified(), before);
    } else {
        QCOMPARE(outcome.written.bytes, memo);
        QCOMPARE(outcome.written.stamp, FileStamp::Of(m_memo));
        QVERIFY(!outcome.found);
    }
    // Nothing of the save is left beside memo.txt.
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files);
    names.removeAll(u"backup.txt"_s);
    QCOMPARE(names, QStringList{u"memo.txt"_s});
}

// The save reads the bytes it keeps from memo.txt itself: those CP932 cannot decode and the
// second codes of characters that have two stay outside the change; a file that is only the
// same text (LF breaks) is written with CR LF; and the file before is what the generations and
// the backup keep.
void TestMemoWriter::theFilesOwnBytesAreKept_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QByteArray>("memo");

    const QByteArray odd("\x80\xa0\xfd\r\n\xed\x40\x87\x97\r\nend");
    const QString oddText = MemoFile::fromBytes(odd).text;
    QTest::newRow("typed at the end") << odd << oddText + u"!"_s << odd + "!";
    QTest::newRow("typed at the start") << odd << u"漢"_s + oddText << "\x8a\xbf" + odd;
    QTest::newRow("LF breaks, the same text") << QByteArray("a\nb\n") << u"a\nb\n"_s
                                              << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF breaks, a line typed") << QByteArray("a\nb\n") << u"a\nb\nc\n"_s
                                             << QByteArray("a\r\nb\r\nc\r\n");
}

void TestMemoWriter::theFilesOwnBytesAreKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, editorText);
    QFETCH(QByteArray, memo);

    writeBytes(m_memo, file);
    TMemoWriter writer(m_memo, m_backup, renameInDuringTheCopy);
    const MemoWriteOutcome outcome =
        writer.RunNow(MemoWriteJob(editorText, baseOf(file, m_memo), false, m_generations));
    QCOMPARE(int(outcome.kind), int(Kind::Saved));
    QCOMPARE(readBytes(m_memo), memo);
    QCOMPARE(MemoFile::fromBytes(readBytes(m_memo)).text, editorText);
    QCOMPARE(readBytes(m_backup), file);
    const QStringList generations = MemoGenerations::Files(m_generations);
    QCOMPARE(generations.size(), 1);
    QCOMPARE(readBytes(generations.first()), MemoFile::fromBytes(file).bytes);
}

void TestMemoWriter::anotherTextBeforeTheSaveIsHandedBack()
{
    TMemoWriter writer(m_memo, m_backup, nullptr);
    const MemoBase expected = baseOf("start\r\n", m_memo);
    writeBytes(m_memo, "theirs\r\n");
    const MemoWriteOutcome outcome =
        writer.RunNow(MemoWriteJob(u"mine"_s, expected, false, m_generations));
    QCOMPARE(outcome.kind, Kind::Outside);
    QVERIFY(outcome.found);
    QCOMPARE(outcome.found->text, u"theirs\n"_s);
    QCOMPARE(readBytes(m_memo), QByteArray("theirs\r\n"));
    QVERIFY(!QFile::exists(m_backup));
}

// A sync engine renames its file in after the save looked at memo.txt: the save's exchange of
// names brings it to light; memo.txt holds the save's text, theirs comes back to be merged and
// is kept among the generations meanwhile.
void TestMemoWriter::aRenameBetweenTheLookAndTheReplacementIsNeverLost()
{
    slipIn = m_memo;
    const MemoWriteOutcome outcome = run(u"start\nmine\n"_s);
    QVERIFY(slipIn.isEmpty());
    QCOMPARE(outcome.kind, Kind::Saved);
    QCOMPARE(readBytes(m_memo), QByteArray("start\r\nmine\r\n"));
    QVERIFY2(outcome.found, "the displaced file is handed back");
    QCOMPARE(outcome.found->text, u"start\ntheirs\n"_s);
    bool kept = false;
    for (const QString &file : MemoGenerations::Files(m_generations))
        kept |= readBytes(file) == "start\r\ntheirs\r\n";
    QVERIFY(kept);
}

void TestMemoWriter::failureComesBackWithTheMessage()
{
    const QString memo = m_dir->filePath(u"gone/memo.txt"_s);
    TMemoWriter writer(memo, m_backup, nullptr);
    const MemoWriteOutcome outcome = writer.RunNow(MemoWriteJob(u"text"_s, MemoBase{}, false, {}));
    QCOMPARE(outcome.kind, Kind::Failed);
    QCOMPARE(outcome.text, u"text"_s);
    QCOMPARE(outcome.written.bytes, QByteArray("text"));
    QCOMPARE(outcome.message, u"ファイル %1 を作成できません"_s.arg(memo));
    QVERIFY(!outcome.reason.isEmpty());
    QVERIFY(!QFile::exists(m_backup));
}

// Without a wait, the outcome comes through the owner's event loop; Wait hands it over at once.
void TestMemoWriter::outcomesReachTheOwnersThread()
{
    TMemoWriter writer(m_memo, m_backup, nullptr);
    QThread *thread = nullptr;
    int outcomes = 0;
    writer.OnDone = [&](const MemoWriteOutcome &) {
        thread = QThread::currentThread();
        ++outcomes;
    };
    writer.Start(MemoWriteJob(u"text"_s, baseOf("start\r\n", m_memo), false, {}));
    QVERIFY(writer.IsBusy());
    QTRY_VERIFY(thread);
    QCOMPARE(thread, QThread::currentThread());
    QVERIFY(!writer.IsBusy());
    QCOMPARE(readBytes(m_memo), QByteArray("text"));

    writer.Start(MemoWriteJob(u"text2"_s, baseOf("text", m_memo), false, {}));
    writer.Wait();
    QCOMPARE(outcomes, 2);
    QCoreApplication::processEvents();
    QCOMPARE(outcomes, 2);
}

QTEST_GUILESS_MAIN(TestMemoWriter)

#include "tst_memowriter.moc"
