// Merging memo texts by lines: the three-way merge against the text both sides started
// from, and the union for conflict copies, whose start is unknown. Texts go in and come out
// as memo.txt's bytes, so that CR LF and CP932 are seen to survive.
#include "linemerge.h"
#include "memofile.h"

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

// Merge is tested through memo bytes, Union and Hunks on strings with LF breaks. Each test
// compares the complete result, so a lost, doubled or misplaced line fails it.
class TestLineMerge : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void unionKeepsEveryLine_data();
    void unionKeepsEveryLine();
    void hunksTurnOneTextIntoTheOther_data();
    void hunksTurnOneTextIntoTheOther();
};

void TestLineMerge::merge_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<bool>("conflicted");

    // Two insertions at the same place are no conflict, as neither side touched a line of the
    // base. Both are kept, without markers.
    QTest::newRow("both append: mine, then theirs")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\nmine\r\n")
        << QByteArray("a\r\nb\r\ntheirs\r\n") << QByteArray("a\r\nb\r\nmine\r\ntheirs\r\n")
        << false;
    // Joined end to end the additions would read "minetheirs". The merge has to put a break
    // between them and still add none at the end.
    QTest::newRow("both append without a last break")
        << QByteArray("a") << QByteArray("a\r\nmine") << QByteArray("a\r\ntheirs")
        << QByteArray("a\r\nmine\r\ntheirs") << false;
    QTest::newRow("edits in different places")
        << QByteArray("1\r\n2\r\n3\r\n4\r\n") << QByteArray("1\r\nTWO\r\n3\r\n4\r\n")
        << QByteArray("1\r\n2\r\n3\r\nFOUR\r\n") << QByteArray("1\r\nTWO\r\n3\r\nFOUR\r\n")
        << false;
    QTest::newRow("the same change on both sides, once")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nB\r\n") << QByteArray("a\r\nB\r\n")
        << QByteArray("a\r\nB\r\n") << false;
    // Base line b became two different lines. Mine stays in its place, theirs follows between the
    // markers, and conflicted tells the caller.
    QTest::newRow("same line changed: theirs in a marked block after mine")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nmine\r\nc\r\n")
        << QByteArray("a\r\ntheirs\r\nc\r\n")
        << "a\r\nmine\r\n" + Begin + "\r\ntheirs\r\n" + End + "\r\nc\r\n" << true;
    // The unchanged c separates the deletion of b from the added d, so both changes apply and b
    // does not come back.
    QTest::newRow("one deletes a line the other left alone")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nc\r\n")
        << QByteArray("a\r\nb\r\nc\r\nd\r\n") << QByteArray("a\r\nc\r\nd\r\n") << false;
    // Mine has nothing left at this place, so the block stands alone after a. Taking the deletion
    // would lose B! without a word.
    QTest::newRow("one deletes a line the other changed: the change is kept")
        << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("a\r\nc\r\n")
        << QByteArray("a\r\nB!\r\nc\r\n")
        << "a\r\n" + Begin + "\r\nB!\r\n" + End + "\r\nc\r\n" << true;
    QTest::newRow("only theirs changed")
        << QByteArray("a\r\n") << QByteArray("a\r\n") << QByteArray("x\r\n")
        << QByteArray("x\r\n") << false;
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

// A conflict copy's lines all reach the memo, and none of the memo's leaves it.
void TestLineMerge::unionKeepsEveryLine_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("merged");

    // Without a base, a line missing from the copy cannot be told from a deleted one, so c stays.
    QTest::newRow("an older copy adds nothing") << u"a\nb\nc\n"_s << u"a\nb\n"_s << u"a\nb\nc\n"_s;
    QTest::newRow("both added at the end") << u"a\nmine\n"_s << u"a\ncopy\n"_s
                                           << u"a\nmine\ncopy\n"_s;
    // The shared lines a and c fix the place: b goes between them, not to the end.
    QTest::newRow("the copy's line in the middle") << u"a\nc\n"_s << u"a\nb\nc\n"_s
                                                   << u"a\nb\nc\n"_s;
}

void TestLineMerge::unionKeepsEveryLine()
{
    QFETCH(QString, mine);
    QFETCH(QString, copy);
    QFETCH(QString, merged);

    QCOMPARE(LineMerge::Union(mine, copy).text, merged);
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

QTEST_APPLESS_MAIN(TestLineMerge)
#include "tst_linemerge.moc"
