// The autosave's worker: saves run in the order asked for, a newer text replaces one still
// waiting, an unchanged text writes nothing, failures come back with the program's message,
// and results reach the owner's thread.
#include "memosaver.h"

#include "../support/scratchfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <semaphore>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

// A backup copy that waits for the test's word before it lets the save go on, so that a save
// can be held in flight; it shares nothing (the copy falls back to the bytes).
std::counting_semaphore<16> goAhead(0);
std::counting_semaphore<16> copying(0);

bool heldCopy(const QString &, const QString &)
{
    copying.release();
    goAhead.acquire();
    return false;
}

} // namespace

class TestMemoSaver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newerTextReplacesOneWaiting();
    void unchangedTextWritesNothing();
    void failureComesBackWithTheMessage();
    void resultsReachTheOwnersThread();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_memo;
    QString m_backup;
};

void TestMemoSaver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_memo = m_dir->filePath(u"memo.txt"_s);
    m_backup = m_dir->filePath(u"backup.txt"_s);
    writeBytes(m_memo, "start");
}

// One save in flight, two asked for behind it: the first of those is never written, the
// last is, after the first; each save's backup is the file before it.
void TestMemoSaver::newerTextReplacesOneWaiting()
{
    TMemoSaver saver(m_memo, m_backup, heldCopy, u"start"_s);
    QStringList saved;
    saver.OnSaved = [&](const MemoSaveResult &result) {
        QVERIFY(result.saved);
        saved << result.text;
    };

    // The editor's raw text: its block separators are the memo's line breaks.
    saver.Save(u"first\u2029日本語"_s);
    copying.acquire(); // the first save is in flight
    saver.Save(u"second"_s);
    saver.Save(u"third"_s);
    QVERIFY(saver.IsBusy());
    QCOMPARE(readBytes(m_memo), QByteArray("start"));

    goAhead.release(2);
    saver.WaitUntilIdle();
    QCOMPARE(saved, (QStringList{u"first\n日本語"_s, u"third"_s}));
    QVERIFY(!saver.IsBusy());
    QCOMPARE(readBytes(m_memo), QByteArray("third"));
    QCOMPARE(readBytes(m_backup), QByteArray("first\r\n\x93\xfa\x96\x7b\x8c\xea"));
}

// The text memo.txt holds already, given or saved, is not written again; a failed save leaves
// it so, and the same text is tried again.
void TestMemoSaver::unchangedTextWritesNothing()
{
    TMemoSaver saver(m_memo, m_backup, nullptr, u"start"_s);
    QList<MemoSaveResult> results;
    saver.OnSaved = [&](const MemoSaveResult &result) { results << result; };

    saver.Save(u"start"_s);
    saver.WaitUntilIdle();
    QCOMPARE(results.size(), 1);
    QVERIFY(!results.last().changed);
    QVERIFY(!QFile::exists(m_backup));

    QVERIFY(QFile::setPermissions(m_memo, QFile::ReadOwner));
    saver.Save(u"new"_s);
    saver.WaitUntilIdle();
    QVERIFY(results.last().changed);
    QVERIFY(!results.last().saved);
    QVERIFY(QFile::setPermissions(m_memo, QFile::ReadOwner | QFile::WriteOwner));
    saver.Save(u"new"_s);
    saver.WaitUntilIdle();
    QVERIFY(results.last().saved);
    saver.Save(u"new"_s);
    saver.WaitUntilIdle();
    QVERIFY(!results.last().changed);
    QCOMPARE(results.size(), 4);
    QCOMPARE(readBytes(m_memo), QByteArray("new"));
    QCOMPARE(readBytes(m_backup), QByteArray("start"));
}

void TestMemoSaver::failureComesBackWithTheMessage()
{
    const QString memo = m_dir->filePath(u"gone/memo.txt"_s);
    TMemoSaver saver(memo, m_backup, nullptr, QString());
    std::optional<MemoSaveResult> seen;
    saver.OnSaved = [&](const MemoSaveResult &result) { seen = result; };

    saver.Save(u"text"_s);
    saver.WaitUntilIdle();
    QVERIFY(seen);
    QVERIFY(!seen->saved);
    QCOMPARE(seen->text, u"text"_s);
    QCOMPARE(seen->message, u"ファイル %1 を作成できません"_s.arg(memo));
    QVERIFY(!seen->reason.isEmpty());
    QCOMPARE(readBytes(m_backup), QByteArray("(unreadable)"));
}

// Without a wait, the result comes through the owner's event loop.
void TestMemoSaver::resultsReachTheOwnersThread()
{
    TMemoSaver saver(m_memo, m_backup, nullptr, u"start"_s);
    QThread *resultThread = nullptr;
    saver.OnSaved = [&](const MemoSaveResult &) { resultThread = QThread::currentThread(); };
    saver.Save(u"text"_s);
    QTRY_VERIFY(resultThread);
    QCOMPARE(resultThread, QThread::currentThread());
    QCOMPARE(readBytes(m_memo), QByteArray("text"));
    QCOMPARE(readBytes(m_backup), QByteArray("start"));
}

QTEST_GUILESS_MAIN(TestMemoSaver)

#include "tst_memosaver.moc"
