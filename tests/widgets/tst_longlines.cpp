/*
 * Checks how the longest stretch of text without a line break opportunity is measured, and that a
 * guard switches an editor to wrapping anywhere once a stretch exceeds the limit. The measuring is
 * tested on plain strings, the switch on a real QPlainTextEdit, with the guard attached before the
 * text is set in one test and after it in the other.
 */
#include "longlines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLongLines : public QObject
{
    Q_OBJECT

private slots:
    void longestUnbreakableRun_data();
    void longestUnbreakableRun();
    void memoWrapsAnywhereOnlyForARunTooLongToWrap_data();
    void memoWrapsAnywhereOnlyForARunTooLongToWrap();
    void aLongRunTypedOrPastedLaterIsCaught();
};

void TestLongLines::longestUnbreakableRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("longest");
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("one letter") << u"a"_s << qsizetype(1);
    // A run takes the spaces after it: the break comes after them.
    QTest::newRow("words") << u"ab cdef gh"_s << qsizetype(5);
    QTest::newRow("Japanese breaks between characters") << u"日本語のメモ"_s << qsizetype(1);
    QTest::newRow("a run with no break") << QString(20000, u'x') << qsizetype(20000);
    QTest::newRow("the run at the end counts") << u"ab "_s + QString(30, u'y') << qsizetype(30);
}

void TestLongLines::longestUnbreakableRun()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, longest);
    QCOMPARE(LongLines::LongestUnbreakableRun(text), longest);
}

void TestLongLines::memoWrapsAnywhereOnlyForARunTooLongToWrap_data()
{
    // Texts are sized from the constant itself, so the rows stay on both sides of the edge if it
    // changes.
    const qsizetype limit = LongLines::MaxUnbreakableRun;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    QTest::newRow("a short memo") << u"memo\nline two"_s << false;
    QTest::newRow("a run just at the limit") << QString(limit, u'a') << false;
    // 50000 characters in one line, yet no run is longer than the 5 of "word ": the run counts,
    // not the line length.
    QTest::newRow("a long line of words") << u"word "_s.repeated(10000) << false;
    QTest::newRow("a run over the limit") << QString(limit + 1, u'a') << true;
    QTest::newRow("... in a later line") << u"first\n"_s + QString(limit * 3, u'b') << true;
}

void TestLongLines::memoWrapsAnywhereOnlyForARunTooLongToWrap()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    QPlainTextEdit memo;
    auto *guard = new LongLineGuard(&memo);
    memo.setPlainText(text);
    QCOMPARE(guard->WrapsAnywhere(), anywhere);
    QCOMPARE(memo.wordWrapMode(),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Only where the rows end changes, never the text.
    QCOMPARE(memo.toPlainText(), text);
}

void TestLongLines::aLongRunTypedOrPastedLaterIsCaught()
{
    QPlainTextEdit memo;
    // The middle line holds exactly the limit, which is still allowed, so a single key is enough
    // to cross it.
    memo.setPlainText(u"first line\n"_s + QString(LongLines::MaxUnbreakableRun, u'c') + u"\nlast"_s);
    auto *guard = new LongLineGuard(&memo);
    QVERIFY(!guard->WrapsAnywhere());

    // One more letter typed into the long line takes it over the limit.
    QTextCursor cursor(memo.document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    memo.setTextCursor(cursor);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QTest::keyClick(&memo, Qt::Key_C);
    QVERIFY(guard->WrapsAnywhere());
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
}

QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
