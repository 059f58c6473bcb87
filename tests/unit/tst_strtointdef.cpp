// The number rules shared by the settings reader and the numeric field.
#include "strtointdef.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestStrToIntDef : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

void TestStrToIntDef::parses_data()
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    // Must equal the default that parses() passes. No text below stands for the number 100, so
    // this result can only mean that the text was refused.
    constexpr int def = 100;

    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Decimal.
    QTest::newRow("decimal") << u"123"_s << 123;
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("minus") << u"-5"_s << -5;
    QTest::newRow("plus") << u"+5"_s << 5;
    QTest::newRow("leading zeros") << u"007"_s << 7;
    QTest::newRow("leading zeros after minus") << u"-007"_s << -7;
    QTest::newRow("leading spaces") << u"   42"_s << 42;
    QTest::newRow("leading spaces before minus") << u"  -42"_s << -42;
    QTest::newRow("largest") << u"2147483647"_s << intMax;
    QTest::newRow("largest with leading zeros") << u"0002147483647"_s << intMax;
    QTest::newRow("smallest") << u"-2147483648"_s << intMin;
    // Decimal text past either end of int gives the default instead of wrapping or stopping at the
    // limit.
    QTest::newRow("one above largest") << u"2147483648"_s << def;
    QTest::newRow("one below smallest") << u"-2147483649"_s << def;
    // Twenty nines exceed 64 bits as well, so a parser that merely adds up digits in a wider
    // integer could overflow too.
    QTest::newRow("twenty digits") << u"99999999999999999999"_s << def;

    // Hexadecimal, with each prefix.
    QTest::newRow("dollar") << u"$10"_s << 16;
    QTest::newRow("x") << u"x10"_s << 16;
    QTest::newRow("X") << u"X10"_s << 16;
    QTest::newRow("0x") << u"0x10"_s << 16;
    QTest::newRow("0X") << u"0X10"_s << 16;
    QTest::newRow("small and capital digits") << u"$aB"_s << 0xAB;
    QTest::newRow("leading spaces before prefix") << u"  $10"_s << 16;
    // Hexadecimal text is taken as a 32-bit pattern, so 4294967295 turns into -1, although the
    // same number written in decimal would be refused.
    QTest::newRow("eight F digits") << u"$FFFFFFFF"_s << -1;
    QTest::newRow("eight F digits after 0x") << u"0xffffffff"_s << -1;
    QTest::newRow("top bit only") << u"$80000000"_s << intMin;
    QTest::newRow("largest hex") << u"$7FFFFFFF"_s << intMax;
    // 0x100000000 needs 33 bits. Digits are counted after the leading zeros, which is why the next
    // row passes with twelve digits, eight of them significant.
    QTest::newRow("nine significant digits") << u"$100000000"_s << def;
    QTest::newRow("leading zeros before eight digits") << u"$0000FFFFFFFF"_s << -1;
    QTest::newRow("many leading zeros") << u"0x000000000010"_s << 16;

    // Not a number: the default.
    QTest::newRow("empty") << QString() << def;
    QTest::newRow("spaces only") << u"   "_s << def;
    // Blanks are skipped in front of a number but not behind it.
    QTest::newRow("trailing blank") << u"42 "_s << def;
    QTest::newRow("trailing letter") << u"5a"_s << def;
    QTest::newRow("word") << u"abc"_s << def;
    QTest::newRow("word true") << u"true"_s << def;
    QTest::newRow("lone minus") << u"-"_s << def;
    QTest::newRow("lone plus") << u"+"_s << def;
    QTest::newRow("blank after sign") << u"- 5"_s << def;
    QTest::newRow("two signs") << u"--5"_s << def;
    QTest::newRow("lone dollar") << u"$"_s << def;
    QTest::newRow("lone x") << u"x"_s << def;
    QTest::newRow("lone 0x") << u"0x"_s << def;
    // A sign belongs to decimal text; before or after a hexadecimal prefix it makes the text
    // invalid.
    QTest::newRow("minus before dollar") << u"-$10"_s << def;
    QTest::newRow("plus before 0x") << u"+0x10"_s << def;
    QTest::newRow("minus after dollar") << u"$-1"_s << def;
    QTest::newRow("not a hex digit") << u"$1G"_s << def;
    QTest::newRow("trailing blank after hex") << u"$10 "_s << def;
    QTest::newRow("decimal point") << u"1.5"_s << def;
    // These are digits to Unicode, so a test such as QChar::isDigit would let them through. The
    // rule accepts ASCII digits.
    QTest::newRow("full-width digits") << u"１２"_s << def;
}

void TestStrToIntDef::parses()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The 100 here and def in the table have to change together.
    QCOMPARE(StrToIntDef(text, 100), expected);
}

QTEST_GUILESS_MAIN(TestStrToIntDef)
#include "tst_strtointdef.moc"
