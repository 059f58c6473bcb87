// The Windows profile-file rules on the bytes of a settings file: how a value is found and
// read, and where a written value goes.
#include "profiletext.h"

#include <QTest>

#include <optional>

// QTest stores table cells as QVariant, so the optional has to be known to Qt's meta-type system
// before addColumn can name it and QFETCH can take it back out.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace QTest {
// QCOMPARE calls this to print both sides when they differ. With it, a key that is absent and a
// key whose value is empty read differently in the failure message.
template <>
char *toString(const std::optional<QByteArray> &value)
{
    // QTest frees the returned text with delete[], so the fixed text has to be copied by qstrdup
    // and not returned as a literal.
    return value ? toString(*value) : qstrdup("(missing)");
}
} // namespace QTest

// QTest pairs the slots by name: lookup_data() fills a table, then lookup() runs once for each row
// of it, and update_data() feeds update() the same way. The tests share no state, so rows can be
// added or moved freely. A new rule normally needs only a new row.
class TestProfileText : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void update_data();
    void update();
};

// Each row is a whole file, the section and key to look for, and the value that must come back.
// Cells are matched to columns by order and exact type, which is why the literals are wrapped in
// QByteArray: a bare literal would be stored as a QString.
void TestProfileText::lookup_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<std::optional<QByteArray>>("expected");

    // An empty optional of the column's own type. A bare std::nullopt has another type and could
    // not fill the "expected" cell.
    const std::optional<QByteArray> missing;
    // Longer than the 2047 bytes a lookup returns, so the rows on either side of that limit can
    // all be cut from it.
    const QByteArray longValue(3000, 'a');

    QTest::newRow("plain") << QByteArray("[Setting]\r\nTOP=5\r\n") << QByteArray("Setting")
                           << QByteArray("TOP") << std::optional(QByteArray("5"));
    // Section names compare without regard to case; the next row asks the same of key names.
    QTest::newRow("section name in other letters")
        << QByteArray("[sETTING]\r\nTOP=5\r\n") << QByteArray("Setting") << QByteArray("TOP")
        << std::optional(QByteArray("5"));
    QTest::newRow("key name in other letters")
        << QByteArray("[SAVE]\r\ninterval=10\r\n") << QByteArray("SAVE") << QByteArray("Interval")
        << std::optional(QByteArray("10"));
    // Spaces and tabs go from both sides of the name and of the value: "  TOP \t" is matched as
    // TOP, and "  5 \t" is read as 5.
    QTest::newRow("blanks around name and value")
        << QByteArray("[Setting]\r\n  TOP \t=  5 \t\r\n") << QByteArray("Setting")
        << QByteArray("TOP") << std::optional(QByteArray("5"));
    QTest::newRow("double quotes removed")
        << QByteArray("[FONT]\r\nNAME=\"a b\"\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("a b"));
    QTest::newRow("single quotes removed")
        << QByteArray("[FONT]\r\nNAME='a b'\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("a b"));
    // The order matters here. The outer blanks go first, which leaves the quotes at both ends;
    // then the quotes go, and the blanks they enclosed stay. Trimming again after that would
    // return "a" instead of " a ".
    QTest::newRow("blanks inside quotes kept")
        << QByteArray("[FONT]\r\nNAME = \" a \" \r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray(" a "));
    // Unquoting happens once and is not repeated: of the two quotes at each end, the inner one is
    // part of the value.
    QTest::newRow("only one pair of quotes removed")
        << QByteArray("[FONT]\r\nNAME=\"\"a\"\"\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("\"a\""));
    // A quote is removed only when the same quote character stands at both ends. This row lacks
    // the closing one, and the next row ends in the other kind.
    QTest::newRow("unmatched quote kept")
        << QByteArray("[FONT]\r\nNAME=\"a\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("\"a"));
    QTest::newRow("mixed quotes kept")
        << QByteArray("[FONT]\r\nNAME=\"a'\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("\"a'"));
    // The first equals sign divides name from value, so later ones belong to the value.
    QTest::newRow("equals sign in the value")
        << QByteArray("[FONT]\r\nNAME=a=b\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray("a=b"));
    // Expects an optional that holds an empty array, which is not equal to `missing`: the key was
    // found, it just has nothing after the equals sign.
    QTest::newRow("empty value is present")
        << QByteArray("[FONT]\r\nNAME=\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << std::optional(QByteArray());
    QTest::newRow("LF line ends") << QByteArray("[Setting]\nW=1\nTOP=5\n")
                                  << QByteArray("Setting") << QByteArray("TOP")
                                  << std::optional(QByteArray("5"));
    QTest::newRow("no line break at the end") << QByteArray("[Setting]\r\nTOP=5")
                                              << QByteArray("Setting") << QByteArray("TOP")
                                              << std::optional(QByteArray("5"));
    // The R=7 below [FONT] must be found although an R stands earlier in the file. A search that
    // ignored sections would return 255.
    QTest::newRow("same key in two sections")
        << QByteArray("[BG]\r\nR=255\r\n[FONT]\r\nR=7\r\n") << QByteArray("FONT")
        << QByteArray("R") << std::optional(QByteArray("7"));
    // The semicolon gets no special treatment in this lookup: the line simply has a key named
    // ";TOP", which does not equal "TOP", so the search goes on to the next line.
    QTest::newRow("commented-out key is another key")
        << QByteArray("[Setting]\r\n;TOP=9\r\nTOP=5\r\n") << QByteArray("Setting")
        << QByteArray("TOP") << std::optional(QByteArray("5"));
    // The longest value returned whole. One byte more, in the next row, already loses its last
    // byte.
    QTest::newRow("value of 2047 bytes whole")
        << QByteArray("[FONT]\r\nNAME=" + longValue.first(2047) + "\r\n") << QByteArray("FONT")
        << QByteArray("NAME") << std::optional(longValue.first(2047));
    QTest::newRow("value of 2048 bytes cut at 2047")
        << QByteArray("[FONT]\r\nNAME=" + longValue.first(2048) + "\r\n") << QByteArray("FONT")
        << QByteArray("NAME") << std::optional(longValue.first(2047));
    QTest::newRow("long value cut at 2047 bytes")
        << QByteArray("[FONT]\r\nNAME=" + longValue + "\r\n") << QByteArray("FONT")
        << QByteArray("NAME") << std::optional(longValue.first(2047));

    QTest::newRow("empty file") << QByteArray() << QByteArray("Setting") << QByteArray("TOP")
                                << missing;
    // As Windows' profile reader takes them: lines ended by a lone CR, and a UTF-8 mark before
    // the first section.
    QTest::newRow("lone CR line ends") << QByteArray("[Setting]\rW=1\rTOP=16\r[BG]\rTOP=3\r")
                                       << QByteArray("Setting") << QByteArray("TOP")
                                       << std::optional(QByteArray("16"));
    // The three bytes of the mark must not count as part of the first line, or that line would not
    // begin with '[' and the section would go unseen. The hex escape ends at '[' because that is
    // no hex digit; a letter from A to F there would be taken into it.
    QTest::newRow("a byte-order mark before the first section")
        << QByteArray("\xEF\xBB\xBF[Setting]\r\nTOP=16\r\n") << QByteArray("Setting")
        << QByteArray("TOP") << std::optional(QByteArray("16"));
    // A '[' without its ']' opens no section: the keys below it stay in the section above.
    QTest::newRow("unclosed bracket is no section")
        << QByteArray("[Setting]\r\nTOP=1\r\n[BG\r\nR=5\r\n") << QByteArray("BG")
        << QByteArray("R") << missing;
    // The same file as in the row above, asked from the other side: R=5 has to turn up under
    // Setting, since "[BG" did not open a section.
    QTest::newRow("keys below an unclosed bracket stay above it")
        << QByteArray("[Setting]\r\nTOP=1\r\n[BG\r\nR=5\r\n") << QByteArray("Setting")
        << QByteArray("R") << std::optional(QByteArray("5"));
    QTest::newRow("unclosed bracket does not end the section")
        << QByteArray("[BG]\r\n[FONT\r\nR=5\r\n") << QByteArray("BG") << QByteArray("R")
        << std::optional(QByteArray("5"));
    QTest::newRow("missing key") << QByteArray("[Setting]\r\nLEFT=5\r\n") << QByteArray("Setting")
                                 << QByteArray("TOP") << missing;
    QTest::newRow("key only in another section")
        << QByteArray("[Other]\r\nTOP=1\r\n[Setting]\r\nW=2\r\n") << QByteArray("Setting")
        << QByteArray("TOP") << missing;
    // Keys above the first section header belong to no section, so they cannot be reached by
    // naming the section that follows.
    QTest::newRow("key before any section")
        << QByteArray("TOP=1\r\n[Setting]\r\n") << QByteArray("Setting") << QByteArray("TOP")
        << missing;
}

void TestProfileText::lookup()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(std::optional<QByteArray>, expected);

    // Compares the optionals themselves and not their contents, so an absent key cannot pass for
    // an empty value.
    QCOMPARE(ProfileText::lookup(content, section, key), expected);
}

// Here "expected" is the whole file after the write, byte for byte, so each row also proves that
// nothing beside the written line has moved or changed.
void TestProfileText::update_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");

    // With no line to copy a line break from, CR LF is used, and the section header is created
    // along with the key.
    QTest::newRow("empty file") << QByteArray() << QByteArray("Setting") << QByteArray("TOP")
                                << QByteArray("100") << QByteArray("[Setting]\r\nTOP=100\r\n");
    // Only the value is replaced. The letters passed in serve to find the line, and the spelling
    // already in the file stays.
    QTest::newRow("in place, keeping the key's and section's letters")
        << QByteArray("[save]\r\nInterval=10\r\n") << QByteArray("SAVE") << QByteArray("interval")
        << QByteArray("30") << QByteArray("[save]\r\nInterval=30\r\n");
    QTest::newRow("in place, among other keys")
        << QByteArray("[A]\r\nX=1\r\nY=2\r\nZ=3\r\n") << QByteArray("A") << QByteArray("Y")
        << QByteArray("20") << QByteArray("[A]\r\nX=1\r\nY=20\r\nZ=3\r\n");
    // Writing an empty value leaves "NAME=" behind; the line is not removed, so a later lookup
    // still finds the key.
    QTest::newRow("empty value keeps the key")
        << QByteArray("[FONT]\r\nNAME=x\r\n") << QByteArray("FONT") << QByteArray("NAME")
        << QByteArray() << QByteArray("[FONT]\r\nNAME=\r\n");
    QTest::newRow("key appended to its section")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nY=2\r\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("[A]\r\nX=1\r\nZ=3\r\n[B]\r\nY=2\r\n");
    // The new line goes after the last line that is not blank, so the gap before [B] keeps its two
    // empty lines. Asking for "a" shows that a write also finds its section without regard to
    // case.
    QTest::newRow("key appended before the blank lines ending its section")
        << QByteArray("[A]\r\nX=1\r\n\r\n\r\n[B]\r\n") << QByteArray("a") << QByteArray("Z")
        << QByteArray("3") << QByteArray("[A]\r\nX=1\r\nZ=3\r\n\r\n\r\n[B]\r\n");
    QTest::newRow("key appended to an empty last section")
        << QByteArray("[A]\r\n") << QByteArray("A") << QByteArray("X") << QByteArray("1")
        << QByteArray("[A]\r\nX=1\r\n");
    // The unfinished last line has to be closed first, or the result would be "X=1Y=2". Both
    // breaks are the CR LF of the first line.
    QTest::newRow("key appended to a last line without line break")
        << QByteArray("[A]\r\nX=1") << QByteArray("A") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\r\nX=1\r\nY=2\r\n");
    // The LF completes the CR: no empty line, and the same write again changes nothing.
    QTest::newRow("key appended to a last line ending in a lone CR")
        << QByteArray("[A]\r\nX=1\r") << QByteArray("A") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\r\nX=1\r\nY=2\r\n");
    QTest::newRow("in place in a file of lone CRs")
        << QByteArray("[A]\rX=1\rY=2\r") << QByteArray("A") << QByteArray("X")
        << QByteArray("5") << QByteArray("[A]\rX=5\rY=2\r");
    QTest::newRow("in place after a byte-order mark, which stays")
        << QByteArray("\xEF\xBB\xBF[A]\r\nX=1\r\n") << QByteArray("A") << QByteArray("X")
        << QByteArray("5") << QByteArray("\xEF\xBB\xBF[A]\r\nX=5\r\n");
    // A file holding only the mark is treated as empty. Were the mark taken for a last line
    // without a break, a CR LF would come between it and [A].
    QTest::newRow("section after a byte-order mark alone, no blank line between")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("A") << QByteArray("X")
        << QByteArray("5") << QByteArray("\xEF\xBB\xBF[A]\r\nX=5\r\n");
    QTest::newRow("section appended to the file")
        << QByteArray("[A]\r\nX=1\r\n") << QByteArray("B") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nY=2\r\n");
    QTest::newRow("section appended after a last line without line break")
        << QByteArray("[A]\r\nX=1") << QByteArray("B") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\r\nX=1\r\n[B]\r\nY=2\r\n");
    // The neighbours include a trailing blank, an indented comment, a line without an equals sign
    // and both kinds of line break. Splitting the file and joining it again in a uniform way would
    // alter some of them.
    QTest::newRow("other lines kept byte for byte")
        << QByteArray("; my notes\n[A]\nfoo = bar \n\n[B]\r\n  ; comment\r\nX=1\r\n[C]\r\nq\r\n")
        << QByteArray("B") << QByteArray("X") << QByteArray("2")
        << QByteArray("; my notes\n[A]\nfoo = bar \n\n[B]\r\n  ; comment\r\nX=2\r\n[C]\r\nq\r\n");
    // "[BG" does not count as the section BG, so R=5 above is left alone and a proper [BG] is
    // added at the end. Only there can the following lookup find R=7 under BG.
    QTest::newRow("section added after an unclosed bracket")
        << QByteArray("[Setting]\r\n[BG\r\nR=5\r\n") << QByteArray("BG") << QByteArray("R")
        << QByteArray("7") << QByteArray("[Setting]\r\n[BG\r\nR=5\r\n[BG]\r\nR=7\r\n");

    // Written lines take the file's own line break, so an LF file stays LF throughout.
    QTest::newRow("LF file: in place")
        << QByteArray("[A]\nX=1\nY=2\n") << QByteArray("A") << QByteArray("X")
        << QByteArray("10") << QByteArray("[A]\nX=10\nY=2\n");
    QTest::newRow("LF file: key appended")
        << QByteArray("[A]\nX=1\n[B]\n") << QByteArray("A") << QByteArray("Z")
        << QByteArray("3") << QByteArray("[A]\nX=1\nZ=3\n[B]\n");
    QTest::newRow("LF file: section appended after a last line without line break")
        << QByteArray("[A]\nX=1") << QByteArray("B") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\nX=1\n[B]\nY=2\n");
    // The single line has no break to copy, so the default CR LF both closes it and ends the new
    // line.
    QTest::newRow("one line without line break: CR LF")
        << QByteArray("[A]") << QByteArray("A") << QByteArray("X") << QByteArray("1")
        << QByteArray("[A]\r\nX=1\r\n");
    // The first line decides, not the neighbour: Y=2 gets CR LF although the X=1 line just above
    // it ends in LF and keeps it.
    QTest::newRow("mixed file: an added line takes the first line's break")
        << QByteArray("[A]\r\nX=1\n") << QByteArray("A") << QByteArray("Y") << QByteArray("2")
        << QByteArray("[A]\r\nX=1\nY=2\r\n");
    // The reverse case: the first line ends in LF, yet the rewritten X line keeps its own CR LF,
    // since only its value is exchanged.
    QTest::newRow("mixed file: a rewritten line keeps its own break")
        << QByteArray("[A]\nX=1\r\nY=1\n") << QByteArray("A") << QByteArray("X")
        << QByteArray("2") << QByteArray("[A]\nX=2\r\nY=1\n");
}

void TestProfileText::update()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);

    const QByteArray updated = ProfileText::update(content, section, key, value);
    QCOMPARE(updated, expected);
    // Reads the value back from the text just written, so both functions must agree on where a key
    // lives. The rows use values without outer blanks or quotes, which a lookup returns unchanged.
    QCOMPARE(ProfileText::lookup(updated, section, key), std::optional(value));
}

// Runs with a QCoreApplication and so needs no display. The class is declared in this source file,
// so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestProfileText)
#include "tst_profiletext.moc"
