// Finding the text another machine started from, among the texts memo.txt held on this one:
// the closest by lines, the older of two as close; without the lines it cannot have had yet.
// Then the notices of what arrived, a burst at a time.
#include "memohistory.h"
#include "noticegate.h"
#include "recentlines.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMemoHistory : public QObject
{
    Q_OBJECT

private slots:
    void ancestor_data();
    void ancestor();
    void keepsTheNewestWithinItsBudget();
    void unseenLines_data();
    void unseenLines();
    void noticesComeABurstAtATime();
};

// The texts this machine had, oldest first ("|" between them), their text, a text from
// before them ("-": none), and the one theirs was edited from.
void TestMemoHistory::ancestor_data()
{
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("ancestor");

    // v: the text both had; s: this machine's save after it.
    QTest::newRow("they edited this machine's latest save")
        << u"v\n|v\ns\n"_s << u"v\ns\nt\n"_s << u"-"_s << u"v\ns\n"_s;
    QTest::newRow("they edited the earlier text (their side won a conflict)")
        << u"v\n|v\ns\n"_s << u"v\nt\n"_s << u"-"_s << u"v\n"_s;
    QTest::newRow("they deleted an old line of the latest save")
        << u"a\nb\nc\n|a\nb\nc\ns\n"_s << u"a\nc\ns\n"_s << u"-"_s << u"a\nb\nc\ns\n"_s;
    // Deleted exactly what this machine added: as close to the earlier text as to the later;
    // the earlier is taken, and the line comes back rather than being lost.
    QTest::newRow("as close to two: the older")
        << u"a\nx\n|a\ny\n"_s << u"a\n"_s << u"-"_s << u"a\nx\n"_s;
    // They never had s2: the text with it is further from theirs than the one without.
    QTest::newRow("never one with lines they have not had")
        << u"v\ns1\n|v\ns1\ns2\n"_s << u"v\ns1\nt\n"_s << u"v\n"_s << u"v\ns1\n"_s;
    // A third machine's text from before this one had another's latest: the text it was
    // edited from is an older one of this machine's.
    QTest::newRow("a third machine that had only an older text")
        << u"v\na1\n|v\na1\nb1\n|v\na1\nb1\na2\n"_s << u"v\na1\nc1\n"_s << u"-"_s
        << u"v\na1\n"_s;
    // They changed an old line and deleted another: every text has both, so the closest.
    QTest::newRow("old lines changed and deleted: the closest")
        << u"1\n2\n3\n|1\n2\n3\nmine\n"_s << u"1\ntwo\n"_s << u"-"_s << u"1\n2\n3\n"_s;
    // A line saved while it was being typed, then finished there: the text with the unfinished
    // line is theirs to change, not an older one without it (which would keep both).
    QTest::newRow("their line finished since this machine had it unfinished")
        << u"s\n|s\nc\n|s\nc\na1\n"_s << u"s\nc04\na1\n"_s << u"-"_s << u"s\nc\na1\n"_s;
    // The same with the line caught with no break after it: the text that ends in it is
    // theirs to finish, not the one before it (which would keep the unfinished line too).
    QTest::newRow("their last line finished since this machine had it unended")
        << u"v\n|v\ntyped on A w"_s << u"v\ntyped on A while B was away\n"_s << u"-"_s
        << u"v\ntyped on A w"_s;
    QTest::newRow("... and with the shared text from before")
        << u"v\ntyped on A w"_s << u"v\ntyped on A while B was away\n"_s << u"v\n"_s
        << u"v\ntyped on A w"_s;
    QTest::newRow("an unended line they replaced by another is theirs to delete")
        << u"v\n|v\nab"_s << u"v\nxy\n"_s << u"-"_s << u"v\n"_s;
    // Their text kept here already (a copy taken in before) is no ancestor of itself.
    QTest::newRow("their text itself is passed over")
        << u"v\n|v\nt\n"_s << u"v\nt\n"_s << u"-"_s << u"v\n"_s;
}

void TestMemoHistory::ancestor()
{
    QFETCH(QString, seen);
    QFETCH(QString, theirs);
    QFETCH(QString, older);
    QFETCH(QString, ancestor);

    TMemoHistory history;
    for (const QString &text : seen.split(u'|'))
        history.Add(text);
    QCOMPARE(history.AncestorOf(theirs, older == u"-" ? QStringList() : QStringList{older}),
             ancestor);
}

void TestMemoHistory::keepsTheNewestWithinItsBudget()
{
    TMemoHistory history(10, 3);
    history.Add(u"aaaa"_s);
    history.Add(u"bbbb"_s);
    history.Add(u"cccc"_s);
    QVERIFY(!history.Contains(u"aaaa"_s));
    QVERIFY(history.Contains(u"bbbb"_s));
    // One text beyond the budget on its own is still kept.
    history.Add(u"a text longer than the budget"_s);
    QCOMPARE(history.Newest(), u"a text longer than the budget"_s);
    QVERIFY(!history.Contains(u"cccc"_s));
}

// Texts this machine had one after another ("|" between them), a second apart from time 0,
// the ancestor found for theirs, their text and when it was written: the ancestor without the
// lines they lack that this machine had less than the grace before that.
void TestMemoHistory::unseenLines_data()
{
    QTest::addColumn<QString>("had");
    QTest::addColumn<QString>("ancestor");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<qint64>("writtenMs");
    QTest::addColumn<QString>("without");

    constexpr qint64 soon = 3000;
    constexpr qint64 late = 2000 + TRecentLines::GraceMs;
    QTest::newRow("a line typed here, their text written a second later")
        << u"s\n|s\nq\n|s\nq\nc1\n"_s << u"s\nq\nc1\n"_s << u"s\nq\nb1\n"_s << soon
        << u"s\nq\n"_s;
    QTest::newRow("the same line, their text written after the grace: deleted there")
        << u"s\n|s\nq\n|s\nq\nc1\n"_s << u"s\nq\nc1\n"_s << u"s\nq\nb1\n"_s << late
        << u"s\nq\nc1\n"_s;
    QTest::newRow("a line this machine had from the start is theirs to delete")
        << u"s\nold\n|s\nold\nq\n"_s << u"s\nold\nq\n"_s << u"s\nq\n"_s << soon
        << u"s\nold\nq\n"_s;
    QTest::newRow("a line they have stays, new or not")
        << u"s\n|s\nq\n"_s << u"s\nq\n"_s << u"s\nq\nt\n"_s << soon << u"s\nq\n"_s;
    // A line changed where others stood unchanged around it: only the changed one is new,
    // and the text's end without a break stays so.
    QTest::newRow("lines changed in two places, only they are new")
        << u"1\n2\n3\n4\n5|1\ntwo\n3\n4\nfive"_s << u"1\ntwo\n3\n4\nfive"_s
        << u"1\n4"_s << soon << u"1\n3\n4"_s;
    QTest::newRow("a line finished here (the unfinished one was noted too)")
        << u"s\n|s\nc\n|s\nc01\n"_s << u"s\nc01\n"_s << u"s\nc\nb1\n"_s << soon
        << u"s\n"_s;
    // A line caught by a save while it was being typed, which their text has finished where it
    // stood: they had it, and it is no line they lack. Finished elsewhere, it is another line.
    QTest::newRow("a line cut off mid-word, finished in their text where it stood")
        << u"s\n|s\nq\ntyped on A wh"_s << u"s\nq\ntyped on A wh"_s
        << u"s\nq\ntyped on A while away\n"_s << soon << u"s\nq\ntyped on A wh"_s;
    QTest::newRow("a line cut off, a line that begins alike elsewhere in their text")
        << u"s\n|s\nq\nc"_s << u"s\nq\nc"_s << u"s\nc07\nq\nb1\n"_s << soon
        << u"s\nq"_s;
}

void TestMemoHistory::unseenLines()
{
    QFETCH(QString, had);
    QFETCH(QString, ancestor);
    QFETCH(QString, theirs);
    QFETCH(qint64, writtenMs);
    QFETCH(QString, without);

    TRecentLines recent;
    const QStringList texts = had.split(u'|');
    for (qsizetype i = 1; i < texts.size(); ++i)
        recent.Note(texts[i - 1], texts[i], i * 1000);
    QCOMPARE(recent.WithoutUnseen(ancestor, theirs, writtenMs), without);
}

void TestMemoHistory::noticesComeABurstAtATime()
{
    TNoticeGate gate(20, 300);
    QList<int> told;
    bool conflicted = false;
    gate.OnNotice = [&](int changes, bool blocks) {
        told << changes;
        conflicted |= blocks;
    };
    for (int i = 0; i < 3; ++i)
        gate.Post(false);
    QTRY_COMPARE(told, QList<int>{3});
    // Changes soon after wait for the gap, and come together.
    gate.Post(true);
    gate.Post(false);
    QCoreApplication::processEvents();
    QCOMPARE(told, QList<int>{3});
    QTRY_COMPARE(told, (QList<int>{3, 2}));
    QVERIFY(conflicted);
}

QTEST_GUILESS_MAIN(TestMemoHistory)
#include "tst_memohistory.moc"
