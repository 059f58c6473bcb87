// Texts that reach memo.txt from elsewhere, on a real memo window (offscreen): another
// machine's text replaces the file (by rename, as a sync engine does), and the window takes it
// in at its next tick: quietly and undoably without an edit, merged with one; an exit never
// writes over it; a sync engine's conflict copy is merged and moved aside.
#include "../support/errorreports.h"
#include "../support/homesandbox.h"
#include "../support/memoform.h"
#include "../support/scratchfiles.h"

#include "application.h"
#include "main.h"
#include "memofile.h"
#include "memogenerations.h"
#include "editordocument.h"
#include "memopaths.h"
#include "memopieces.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using MemoForm::tick;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace {

// Writes a new file and renames it over `path`, as a sync engine replaces a file.
void replaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + u".tmp"_s;
    writeBytes(temporary, bytes);
    QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(path).constData()) == 0);
}

} // namespace

class TestMemoSync : public QObject, protected MemoFormFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { TApplication::Title = u"Zendory"_s; }
    void init();
    void cleanup();

    void uneditedWindowReloadsUndoablyWithCaretKept();
    void editedWindowMergesAndSaves_data();
    void editedWindowMergesAndSaves();
    void typingGoesOnInTheUsersOwnLine();
    void exitWithoutEditLeavesTheirText();
    void conflictCopiesMergedAndRemoved();
    void longLinesMergeExactly();
};

void TestMemoSync::init()
{
    // This machine's older generations and its record of other machines' texts go too.
    beginCase();
}

void TestMemoSync::cleanup()
{
    endCase();
}

void TestMemoSync::uneditedWindowReloadsUndoablyWithCaretKept()
{
    createForm({.memo = "one\r\ntwo\r\nthree\r\n"});
    QPlainTextEdit *memo = m_form->Memo;
    // The caret in "two", after "tw".
    QTextCursor caret(memo->document()->findBlockByNumber(1));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    memo->setTextCursor(caret);

    replaceByRename(memoPath(), "zero\r\none\r\ntwo\r\nthree\r\nfour\r\n");
    QVERIFY(tick(*m_form));

    QCOMPARE(memo->toPlainText(), u"zero\none\ntwo\nthree\nfour\n"_s);
    QCOMPARE(memo->textCursor().block().text(), u"two"_s);
    QCOMPARE(memo->textCursor().positionInBlock(), 2);
    // Taken in, not saved: memo.txt is their file as they wrote it, and no backup was made.
    QCOMPARE(readBytes(memoPath()), QByteArray("zero\r\none\r\ntwo\r\nthree\r\nfour\r\n"));
    QVERIFY(!QFileInfo::exists(HomeSandbox::path(u"backup.txt"_s)));

    // One undo brings the old text back, and the memo saves that as an edit of the user's.
    memo->undo();
    QCOMPARE(memo->toPlainText(), u"one\ntwo\nthree\n"_s);
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), QByteArray("one\r\ntwo\r\nthree\r\n"));
}

// The user typed at the end since the load; memo.txt then became theirs.
void TestMemoSync::editedWindowMergesAndSaves_data()
{
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("they changed the first line")
        << QByteArray("ONE\r\ntwo\r\n") << QByteArray("ONE\r\ntwo\r\nmine");
    // memo.txt's lines first: the line the user is still typing stays last.
    QTest::newRow("both appended: theirs, then mine")
        << QByteArray("one\r\ntwo\r\ntheirs") << QByteArray("one\r\ntwo\r\ntheirs\r\nmine");
}

void TestMemoSync::editedWindowMergesAndSaves()
{
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, saved);

    createForm({.memo = "one\r\ntwo\r\n"});
    MemoForm::typeAtEnd(m_form->Memo, u"mine"_s);
    replaceByRename(memoPath(), theirs);
    QVERIFY(tick(*m_form));
    // The merge is saved at once; the next tick finds nothing more to do.
    QVERIFY(tick(*m_form));
    QCOMPARE(readBytes(memoPath()), saved);
    QCOMPARE(MemoFile::toBytes(m_form->Memo->toPlainText()), saved);
    // The backup holds their text, never one without it.
    QCOMPARE(readBytes(HomeSandbox::path(u"backup.txt"_s)), theirs);
}

// The user is typing a line when another machine's line lands: it goes before the user's
// lines, the caret stays in the user's line, the next keys go there, Return starts the next
// line, and the other machine's line stays whole.
void TestMemoSync::typingGoesOnInTheUsersOwnLine()
{
    createForm({.memo = "s\r\n"});
    QPlainTextEdit *memo = m_form->Memo;
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, u"aw3"_s);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, u"aw"_s);
    replaceByRename(memoPath(), "s\r\nbw4\r\n");
    QVERIFY(tick(*m_form));
    QCOMPARE(memo->toPlainText(), u"s\nbw4\naw3\naw"_s);
    QTest::keyClick(memo, Qt::Key_4);
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(tick(*m_form));
    QCOMPARE(memo->toPlainText(), u"s\nbw4\naw3\naw4\n"_s);
    QCOMPARE(memo->textCursor().blockNumber(), 4);
    QCOMPARE(readBytes(memoPath()), QByteArray("s\r\nbw4\r\naw3\r\naw4\r\n"));
}

void TestMemoSync::exitWithoutEditLeavesTheirText()
{
    createForm({.memo = "mine\r\n"});
    replaceByRename(memoPath(), "theirs\n");
    {
        ErrorReports reports;
        m_form.reset();
        QCOMPARE(reports.seen, QStringList());
    }
    QCOMPARE(readBytes(memoPath()), QByteArray("theirs\n"));
}

// Conflict copies whose start is not known (no other machine's text seen yet): the lines they
// share with the memo are taken for common, so nothing of either is lost; each copy is kept
// among the generations and removed once memo.txt holds it.
void TestMemoSync::conflictCopiesMergedAndRemoved()
{
    createForm({.memo = "a\r\nmine\r\n"});
    const QString copy = u"memo.sync-conflict-20260101-120000-ABCDEFG.txt"_s;
    const QString same = u"memo (conflicted copy 2026-01-01 120000).txt"_s;
    writeBytes(HomeSandbox::path(copy), "a\r\ntheirs\r\n");
    writeBytes(HomeSandbox::path(same), "a\r\nmine\r\n");
    QVERIFY(tick(*m_form));
    QVERIFY(tick(*m_form));

    QCOMPARE(readBytes(memoPath()), QByteArray("a\r\nmine\r\ntheirs\r\n"));
    QStringList left = QDir(HomeSandbox::folder()).entryList(QDir::Files, QDir::Name);
    left.removeAll(u"setting.ini"_s);
    left.removeAll(u"backup.txt"_s);
    QCOMPARE(left, QStringList{u"memo.txt"_s});
    QStringList generations;
    for (const QString &file : MemoGenerations::Files(MemoGenerations::Dir(HomeDir)))
        generations << QString::fromLatin1(readBytes(file));
    QVERIFY(generations.contains(u"a\r\ntheirs\r\n"_s));
}

// A memo with long lines, which the editor holds in pieces: their changes before and after
// one land where the memo's text has them, and a long line of theirs is kept in pieces too.
void TestMemoSync::longLinesMergeExactly()
{
    const QByteArray mineLong = QByteArray("mine ").repeated(4000);
    const QByteArray theirLong = QByteArray("theirs ").repeated(3000);
    createForm({.memo = "head\r\n" + mineLong + "\r\ntail\r\n"});
    MemoForm::typeAtEnd(m_form->Memo, u"mine"_s);
    replaceByRename(memoPath(), "HEAD\r\n" + mineLong + "\r\ntail\r\n" + theirLong);
    QVERIFY(tick(*m_form));
    QVERIFY(tick(*m_form));

    const QByteArray merged = "HEAD\r\n" + mineLong + "\r\ntail\r\n" + theirLong + "\r\nmine";
    QCOMPARE(readBytes(memoPath()), merged);
    QCOMPARE(MemoFile::toBytes(MemoText(m_form->Memo)), merged);
    const QTextDocument *document = m_form->Memo->document();
    QVERIFY(MemoPieces::Continues(document->lastBlock().previous()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= MemoPieces::LongestWholeLine);
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    HomeSandbox::enter();
    TestMemoSync test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}


#include "tst_memosync.moc"
