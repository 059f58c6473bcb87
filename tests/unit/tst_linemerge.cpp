// Merging memo texts by lines: the three-way merge against the text both sides started
// from, and the replacements that bring an editor from one text to another with its caret
// kept. Texts go in and come out as memo.txt's bytes, so that CR LF and CP932 are seen to
// survive.
#include "linediff.h"
#include "linemerge.h"
#include "memofile.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the merge what a loaded memo would hold: decoded text with LF breaks, whatever the bytes
// had.
QString text(const QByteArray &bytes)
{
    return MemoFile::fromBytes(bytes).text;
}

// Taken from LineMerge's own constants, so the expected rows follow a change of wording. They are
// encoded apart from the text around them, which fits a merged memo only while both come out in
// the same encoding.
const QByteArray Begin = MemoFile::toBytes(QString::fromUtf16(LineMerge::BlockBegin));
const QByteArray End = MemoFile::toBytes(QString::fromUtf16(LineMerge::BlockEnd));

} // namespace

class TestLineMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void bothMachinesWriteTheSameText_data();
    void bothMachinesWriteTheSameText();
    void largeTextsMergeLineByLine();
    void matchIsALongestCommonSubsequence();
    void hunksTurnOneTextIntoTheOther_data();
    void hunksTurnOneTextIntoTheOther();
    void caretStaysInItsText_data();
    void caretStaysInItsText();
};

void TestLineMerge::merge_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<bool>("conflicted");

    QTest::newRow("both append: mine, then theirs")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\nmine\r\n")
        << QByteArray("a\r\nb\r\ntheirs\r\n") << QByteArray("a\r\nb\r\nmine\r\ntheirs\r\n")
        << false;
    QTest::newRow("both append without a last break: mine, being typed, last")
        << QByteArray("a") << QByteArray("a\r\nmine") << QByteArray("a\r\ntheirs")
        << QByteArray("a\r\ntheirs\r\nmine") << false;
    QTest::newRow("edits in different places")
        << QByteArray("1\r\n2\r\n3\r\n4\r\n") << QByteArray("1\r\nTWO\r\n3\r\n4\r\n")
        << QByteArray("1\r\n2\r\n3\r\nFOUR\r\n") << QByteArray("1\r\nTWO\r\n3\r\nFOUR\r\n")
        << false;
    QTest::newRow("the same change on both sides, once")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nB\r\n") << QByteArray("a\r\nB\r\n")
        << QByteArray("a\r\nB\r\n") << false;
    QTest::newRow("same line changed: theirs in a marked block after mine")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nmine\r\nc\r\n")
        << QByteArray("a\r\ntheirs\r\nc\r\n")
        << "a\r\nmine\r\n" + Begin + "\r\ntheirs\r\n" + End + "\r\nc\r\n" << true;
    QTest::newRow("one deletes a line the other left alone")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nc\r\n")
        << QByteArray("a\r\nb\r\nc\r\nd\r\n") << QByteArray("a\r\nc\r\nd\r\n") << false;
    QTest::newRow("one deletes a line the other changed: the change is kept")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nc\r\n")
        << QByteArray("a\r\nB!\r\nc\r\n") << QByteArray("a\r\nB!\r\nc\r\n") << false;
    QTest::newRow("mine emptied, theirs changed a line: theirs is kept")
        << QByteArray("a\r\nb\r\n") << QByteArray("") << QByteArray("a\r\nB\r\n")
        << QByteArray("a\r\nB\r\n") << false;
    QTest::newRow("empty against an edit")
        << QByteArray("") << QByteArray("") << QByteArray("x") << QByteArray("x") << false;
    QTest::newRow("mine deleted a line, theirs added after it")
        << QByteArray("a\r\n") << QByteArray("") << QByteArray("a\r\nb\r\n")
        << QByteArray("b\r\n") << false;
    QTest::newRow("neighbouring lines changed on each side: both taken")
        << QByteArray("1\r\n2\r\n3\r\n") << QByteArray("1\r\nTWO\r\n3\r\n")
        << QByteArray("1\r\n2\r\nTHREE\r\n") << QByteArray("1\r\nTWO\r\nTHREE\r\n") << false;
    QTest::newRow("lines both added alike are kept once, mine first where they differ")
        << QByteArray("a\r\n") << QByteArray("a\r\nw1\r\nw2\r\n") << QByteArray("a\r\nw1\r\nx\r\n")
        << QByteArray("a\r\nw1\r\nw2\r\nx\r\n") << false;
    // The user is typing at the end, so mine has no break there yet; their line comes before
    // it, even where mine comes first, and the line being typed keeps its missing break.
    QTest::newRow("final break: a line still being typed stays last")
        << QByteArray("s\r\n") << QByteArray("s\r\naw3\r\naw") << QByteArray("s\r\nbw4\r\n")
        << QByteArray("s\r\naw3\r\nbw4\r\naw") << false;
    QTest::newRow("final break: theirs removed it, mine added elsewhere")
        << QByteArray("a\r\nb\r\n") << QByteArray("A\r\nb\r\n") << QByteArray("a\r\nb")
        << QByteArray("A\r\nb") << false;
    QTest::newRow("a marked block at the end: every marker ends with its break")
        << QByteArray("a\r\nb") << QByteArray("a\r\nB1") << QByteArray("a\r\nB2\r\n")
        << "a\r\nB1\r\n" + Begin + "\r\nB2\r\n" + End + "\r\n" << true;
    QTest::newRow("a marked block holds only the lines that differ")
        << QByteArray("x\r\nb\r\ny\r\n") << QByteArray("x\r\nh\r\nm\r\nt\r\ny\r\n")
        << QByteArray("x\r\nh\r\nT\r\nt\r\ny\r\n")
        << "x\r\nh\r\nm\r\n" + Begin + "\r\nT\r\n" + End + "\r\nt\r\ny\r\n" << true;
    QTest::newRow("only theirs changed")
        << QByteArray("a\r\n") << QByteArray("a\r\n") << QByteArray("x\r\n")
        << QByteArray("x\r\n") << false;
    // An autosave caught a line while it was typed ("c" of "c04"); the line was finished on
    // the machine that typed it: the finished line alone.
    QTest::newRow("a line saved unfinished, finished on the other side")
        << QByteArray("s\r\n") << QByteArray("s\r\nc\r\nx\r\n") << QByteArray("s\r\nc04\r\n")
        << QByteArray("s\r\nc04\r\nx\r\n") << false;
    QTest::newRow("the line being typed is never taken for an unfinished one")
        << QByteArray("s\r\n") << QByteArray("s\r\na") << QByteArray("s\r\na01\r\n")
        << QByteArray("s\r\na01\r\na") << false;
    // Each side had a1 from a third machine, at its own place: it stays once.
    QTest::newRow("a line both added at different places is kept once")
        << QByteArray("s\r\nx\r\n") << QByteArray("s\r\na1\r\nx\r\n")
        << QByteArray("s\r\nx\r\na1\r\n") << QByteArray("s\r\na1\r\nx\r\n") << false;
    QTest::newRow("empty lines added at different places all stay")
        << QByteArray("s\r\nx\r\n") << QByteArray("s\r\n\r\nx\r\n")
        << QByteArray("s\r\nx\r\n\r\n") << QByteArray("s\r\n\r\nx\r\n\r\n") << false;
    // Three machines: the same lines in other orders on each side (each merged a third
    // machine's text at its own time), lines added on both, mine still typing b09. No line
    // was changed on both: no block, each line once, theirs after the line being typed.
    QTest::newRow("lines in other orders, added on both sides")
        << QByteArray("a05\r\nb04\r\nb05\r\nb06\r\na06\r\na07\r\nc04\r\nc05\r\nc06\r\n")
        << QByteArray("a05\r\nc04\r\nc05\r\nb04\r\nb05\r\nb06\r\nb07\r\nc06\r\nc07\r\na06\r\nb08\r\na07\r\nb09")
        << QByteArray("a05\r\nb04\r\nb05\r\nb06\r\nc07\r\na06\r\na07\r\nc04\r\nc05\r\nb07\r\nc06\r\na08\r\na09\r\n")
        << QByteArray("a05\r\nc04\r\nc05\r\nb04\r\nb05\r\nb06\r\nb07\r\nc06\r\nc07\r\na06\r\nb08\r\na07\r\nb09\r\na08\r\na09\r\n") << false;
    // Characters CP932 lacks: the texts are UTF-8, and so is the merge.
    QTest::newRow("UTF-8 lines stay UTF-8")
        << MemoFile::toBytes(QString::fromUtf16(u"한국어\n"))
        << MemoFile::toBytes(QString::fromUtf16(u"한국어\n\U0001F600 mine\n"))
        << MemoFile::toBytes(QString::fromUtf16(u"한국어\ntheirs \u2713\n"))
        << MemoFile::toBytes(QString::fromUtf16(u"한국어\n\U0001F600 mine\ntheirs \u2713\n"))
        << false;
    // 日本語 and the NEC row's ① (0x8740), kept as their CP932 bytes.
    QTest::newRow("CP932 lines stay CP932")
        << QByteArray("\x93\xfa\x96{\x8c\xea\r\n") << QByteArray("\x93\xfa\x96{\x8c\xea\r\n\x87@\r\n")
        << QByteArray("\x93\xfa\x96{\x8c\xea\r\nabc\r\n")
        << QByteArray("\x93\xfa\x96{\x8c\xea\r\n\x87@\r\nabc\r\n") << false;
}

void TestLineMerge::merge()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, mine);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, merged);
    QFETCH(bool, conflicted);

    // The result is encoded again before comparing, so a wrong break or encoding shows as well as
    // a wrong line.
    const LineMerge::Result result = LineMerge::Merge(text(base), text(mine), text(theirs));
    QCOMPARE(MemoFile::toBytes(result.text), merged);
    QCOMPARE(result.conflicted, conflicted);
}

// Two machines merge the same two texts, each its own as `mine`: with the same side first
// (the one memo.txt holds), both write the same text, so the sync engine has nothing left to
// choose between.
void TestLineMerge::bothMachinesWriteTheSameText_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("kept"); // the text memo.txt holds
    QTest::addColumn<QString>("other");

    QTest::newRow("both appended") << u"s\n"_s << u"s\na1\na2\n"_s << u"s\nb1\n"_s;
    QTest::newRow("both appended, one line alike, in another order")
        << u"s\n"_s << u"s\na1\nb1\n"_s << u"s\nb1\nb2\na1\n"_s;
    QTest::newRow("the same line changed") << u"1\n2\n3\n"_s << u"1\nA\n3\n"_s << u"1\nB\n3\n"_s;
    QTest::newRow("a line being typed at the end")
        << u"s\n"_s << u"s\naw3\naw"_s << u"s\nbw4\n"_s;
}

void TestLineMerge::bothMachinesWriteTheSameText()
{
    QFETCH(QString, base);
    QFETCH(QString, kept);
    QFETCH(QString, other);

    // Where the kept text is this machine's own, and where it is the other machine's.
    const LineMerge::Result here = LineMerge::Merge(base, kept, other, LineMerge::First::Mine);
    const LineMerge::Result there = LineMerge::Merge(base, other, kept, LineMerge::First::Theirs);
    QCOMPARE(there.text, here.text);
    // Merged again, each against its own side's text, it is the same text again.
    QCOMPARE(LineMerge::Merge(kept, here.text, there.text).text, here.text);
    const QStringList lines = here.text.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

// A long memo with changes far apart on each side: every change lands, none in a marked block
// (a table of every line against every line would be far too large here).
void TestLineMerge::largeTextsMergeLineByLine()
{
    QStringList base;
    for (int i = 0; i < 100'000; ++i)
        base << u"line %1"_s.arg(i);
    QStringList mine = base, theirs = base, merged = base;
    for (const int i : {10, 50'000})
        mine[i] = merged[i] = u"mine %1"_s.arg(i);
    for (const int i : {20'000, 99'990})
        theirs[i] = merged[i] = u"theirs %1"_s.arg(i);
    const LineMerge::Result result =
        LineMerge::Merge(base.join(u'\n'), mine.join(u'\n'), theirs.join(u'\n'));
    QVERIFY(!result.conflicted);
    QCOMPARE(result.text, merged.join(u'\n'));
}

// Applied from the last, the hunks give the new text, and leave shared lines alone.
void TestLineMerge::hunksTurnOneTextIntoTheOther_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("count");

    // One hunk replacing everything would also give the right text. The count of 2 proves that the
    // three shared lines are left alone.
    QTest::newRow("lines around, first and last changed")
        << u"one\ntwo\nthree\n"_s << u"zero\none\ntwo\nthree\nfour\n"_s << 2;
    // The old last line has no break, so the hunk must bring one in along with c.
    QTest::newRow("a line after the last, no break at the end") << u"a\nb"_s << u"a\nb\nc"_s << 1;
    QTest::newRow("the last lines removed") << u"a\nb\nc"_s << u"a"_s << 1;
    QTest::newRow("from empty") << QString() << u"x\ny"_s << 1;
    QTest::newRow("to empty") << u"x\ny\n"_s << QString() << 1;
    QTest::newRow("the same") << u"x\n"_s << u"x\n"_s << 0;
}

void TestLineMerge::hunksTurnOneTextIntoTheOther()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, count);

    const std::vector<LineMerge::Hunk> hunks = LineMerge::Hunks(from, to);
    QCOMPARE(int(hunks.size()), count);
    QString text = from;
    // Positions count in the old text, and the hunks come in ascending order. Going backwards
    // keeps the earlier positions valid; putting in "zero\n" first would shift the later hunk's
    // place by five characters.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk)
        text.replace(hunk->position, hunk->length, hunk->text);
    QCOMPARE(text, to);
}

// On small random line sequences the diff's match is a common subsequence as long as the
// longest one a full table finds.
void TestLineMerge::matchIsALongestCommonSubsequence()
{
    QRandomGenerator random(27);
    for (int round = 0; round < 2000; ++round) {
        LineDiff::Ids a(random.bounded(12)), b(random.bounded(12));
        for (int &id : a)
            id = random.bounded(4);
        for (int &id : b)
            id = random.bounded(4);
        const std::vector<qsizetype> match = LineDiff::Match(a, b);
        qsizetype matched = 0, last = -1;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (match[i] < 0)
                continue;
            QVERIFY(match[i] > last);
            QCOMPARE(a[i], b[match[i]]);
            last = match[i];
            ++matched;
        }
        std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1
                                         : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        QCOMPARE(matched, qsizetype(lcs[0][0]));
    }
}

// An editor that applies the hunks keeps its caret in the text its user is typing.
void TestLineMerge::caretStaysInItsText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("mapped");

    QTest::newRow("at the end of the last line, their lines after it")
        << u"s\naw3\naw"_s << u"s\naw3\naw\nbw4\n"_s << 8 << 8;
    QTest::newRow("at the start of a line, their line inserted before it")
        << u"a\nb\n"_s << u"a\nX\nb\n"_s << 2 << 4;
    QTest::newRow("in a line after lines inserted at the top")
        << u"a\nb\n"_s << u"X\na\nb\n"_s << 3 << 5;
    QTest::newRow("in a line they changed: the same column")
        << u"abc\nd"_s << u"abXc\nd"_s << 2 << 2;
    QTest::newRow("after lines they deleted")
        << u"a\nb\nc"_s << u"a\nc"_s << 4 << 2;
    QTest::newRow("at the end, their break added after it")
        << u"a"_s << u"a\n"_s << 1 << 1;
}

void TestLineMerge::caretStaysInItsText()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, caret);
    QFETCH(int, mapped);

    QCOMPARE(LineMerge::MapPosition(LineMerge::Hunks(from, to), caret), mapped);
}

QTEST_APPLESS_MAIN(TestLineMerge)
#include "tst_linemerge.moc"
