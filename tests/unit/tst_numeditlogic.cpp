// The numeric field's arithmetic and character filter, without widgets.
#include "numeditlogic.h"

#include <QTest>

#include <limits>

namespace {
// The largest and smallest int drive the wrap-around rows below. Overflow of a signed int is
// undefined in C++, so the functions under test need a defined way to wrap, and the exact results
// are pinned here.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
} // namespace

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row. There are no fields and no init, so rows depend on nothing left by earlier ones.
class TestNumEditLogic : public QObject
{
    Q_OBJECT

private slots:
    void clamp_data();
    void clamp();
    void wrapArithmetic();
    void filter_data();
    void filter();
    void inkOnAFace_data();
    void inkOnAFace();
    void dragValue_data();
    void dragValue();
    void dragMultiplier();
    void captionPointSize_data();
    void captionPointSize();
};

void TestNumEditLogic::clamp_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // Equal bounds switch the limit off, so -123 comes back as it is and not as 0.
    QTest::newRow("equal bounds: no range, negative") << 0 << 0 << -123 << -123;
    QTest::newRow("equal bounds: no range, extreme") << 7 << 7 << IntMin << IntMin;
    QTest::newRow("below") << 100 << 1000 << 5 << 100;
    QTest::newRow("inside") << 100 << 1000 << 500 << 500;
    QTest::newRow("above") << 100 << 1000 << 5000 << 1000;
    QTest::newRow("at lower bound") << 100 << 1000 << 100 << 100;
    QTest::newRow("at upper bound") << 100 << 1000 << 1000 << 1000;
    // The lower bound is tested first.
    QTest::newRow("reversed, 3") << 10 << 5 << 3 << 10;
    QTest::newRow("reversed, 7") << 10 << 5 << 7 << 10;
    // 10 is not below the lower bound 10, so it goes on to the upper test and drops to 5, while 7
    // above is raised to 10 and stays there.
    QTest::newRow("reversed, 10") << 10 << 5 << 10 << 5;
    QTest::newRow("reversed, 20") << 10 << 5 << 20 << 5;
}

void TestNumEditLogic::clamp()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(int, expected);
    // The value comes first in the call but last in the table. All of them are int, so a swapped
    // order would still compile.
    QCOMPARE(ClampToRange(value, min, max), expected);
}

void TestNumEditLogic::wrapArithmetic()
{
    QCOMPARE(WrapAdd(IntMax, 1), IntMin);
    QCOMPARE(WrapAdd(IntMin, -1), IntMax);
    // The true sum is 2^32 - 2, which is -2 once cut to 32 bits.
    QCOMPARE(WrapAdd(IntMax, IntMax), -2);
    QCOMPARE(WrapAdd(-7, 3), -4);
    // The product 2^31 is one more than the largest int and wraps back to the smallest.
    QCOMPARE(WrapMul(IntMin, -1), IntMin);
    // The product is exactly 2^32, whose low 32 bits are all zero.
    QCOMPARE(WrapMul(65536, 65536), 0);
    QCOMPARE(WrapMul(-3, 4), -12);
}

void TestNumEditLogic::filter_data()
{
    QTest::addColumn<QChar>("key");
    // The position matters for signs: minus and plus pass at 0 and are refused at 1 or 2.
    QTest::addColumn<int>("selStart");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("digit 0") << QChar(u'0') << 3 << true << true;
    QTest::newRow("digit 9") << QChar(u'9') << 0 << true << true;
    QTest::newRow("letter") << QChar(u'a') << 0 << true << false;
    QTest::newRow("blank") << QChar(u' ') << 0 << true << false;
    QTest::newRow("full stop") << QChar(u'.') << 1 << true << false;
    QTest::newRow("comma") << QChar(u',') << 1 << true << false;
    QTest::newRow("DEL") << QChar(127) << 0 << true << false;
    // QChar::isDigit accepts this character too, so a filter built on it would fail this row; only
    // ASCII digits may pass.
    QTest::newRow("full-width digit") << QChar(u'\uFF11') << 0 << true << false;
    QTest::newRow("full-width minus at 0") << QChar(u'\uFF0D') << 0 << true << false;
    QTest::newRow("hiragana") << QChar(u'\u3042') << 0 << true << false;
    // Carriage return is refused even in an enabled field, unlike the other control codes below 32
    // listed here.
    QTest::newRow("carriage return") << QChar(13) << 0 << true << false;
    QTest::newRow("line feed") << QChar(10) << 0 << true << true;
    QTest::newRow("backspace") << QChar(8) << 2 << true << true;
    QTest::newRow("Ctrl+C") << QChar(3) << 2 << true << true;
    QTest::newRow("Ctrl+V") << QChar(22) << 2 << true << true;
    QTest::newRow("Ctrl+X") << QChar(24) << 2 << true << true;
    QTest::newRow("escape") << QChar(27) << 2 << true << true;
    QTest::newRow("minus at 0") << QChar(u'-') << 0 << true << true;
    QTest::newRow("plus at 0") << QChar(u'+') << 0 << true << true;
    QTest::newRow("minus after a digit") << QChar(u'-') << 1 << true << false;
    QTest::newRow("plus after a digit") << QChar(u'+') << 2 << true << false;
    QTest::newRow("disabled: digit") << QChar(u'5') << 0 << false << false;
    QTest::newRow("disabled: minus at 0") << QChar(u'-') << 0 << false << false;
    QTest::newRow("disabled: backspace") << QChar(8) << 1 << false << false;
    // Copying changes nothing in the field, and this is the one key among the disabled rows that
    // still passes.
    QTest::newRow("disabled: Ctrl+C") << QChar(3) << 1 << false << true;
    QTest::newRow("disabled: carriage return") << QChar(13) << 0 << false << false;
}

void TestNumEditLogic::filter()
{
    QFETCH(QChar, key);
    QFETCH(int, selStart);
    QFETCH(bool, enabled);
    QFETCH(bool, allowed);
    QCOMPARE(IsAllowedNumChar(key, selStart, enabled), allowed);
}

// The glyphs' and marks' colours where they stand out; on a face too close to them, white on a
// dark one and black on a light one.
void TestNumEditLogic::inkOnAFace_data()
{
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("drawn");

    QTest::newRow("black on the usual light face") << QColor(Qt::black) << QColor(0xF0, 0xF0, 0xF0)
                                                   << QColor(Qt::black);
    QTest::newRow("black on a mid grey") << QColor(Qt::black) << QColor(0x80, 0x80, 0x80)
                                         << QColor(Qt::black);
    QTest::newRow("black on a dark face") << QColor(Qt::black) << QColor(0x35, 0x35, 0x35)
                                          << QColor(Qt::white);
    QTest::newRow("red on a dark face") << QColor(Qt::red) << QColor(0x35, 0x35, 0x35)
                                        << QColor(Qt::red);
    // Red's lightness, midway between its channels 255 and 0, is about 127, next to the face's
    // 128. The hue alone does not save it, and this face counts as light, so black replaces it.
    QTest::newRow("red on a face of its own lightness")
        << QColor(Qt::red) << QColor(0x80, 0x80, 0x80) << QColor(Qt::black);
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
}

void TestNumEditLogic::inkOnAFace()
{
    QFETCH(QColor, ink);
    QFETCH(QColor, face);
    // QTEST fetches the "drawn" column itself, which is why only two columns are fetched above.
    QTEST(InkOn(ink, face), "drawn");
}

void TestNumEditLogic::dragValue_data()
{
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("up"); // pixels moved up from the start; negative is down
    QTest::addColumn<int>("increStep");
    QTest::addColumn<int>("increment");
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<int>("expected");

    QTest::newRow("no move") << 50 << 0 << 4 << 1 << 1 << 50;
    // Whole steps count: 3 / 4 is 0 in integer division, so the value stays at 50.
    QTest::newRow("dead zone: 3 up") << 50 << 3 << 4 << 1 << 1 << 50;
    QTest::newRow("dead zone: 3 down") << 50 << -3 << 4 << 1 << 1 << 50;
    QTest::newRow("4 up") << 50 << 4 << 4 << 1 << 1 << 51;
    QTest::newRow("7 up") << 50 << 7 << 4 << 1 << 1 << 51;
    QTest::newRow("8 up") << 50 << 8 << 4 << 1 << 1 << 52;
    QTest::newRow("4 down") << 50 << -4 << 4 << 1 << 1 << 49;
    // -7 / 4 gives -1 and so 49; rounding down would give -2 and 48. Up and down therefore behave
    // alike around the start.
    QTest::newRow("7 down truncates toward zero") << 50 << -7 << 4 << 1 << 1 << 49;
    QTest::newRow("2 up") << 0 << 2 << 1 << 1 << 1 << 2;
    QTest::newRow("2 up, x10") << 0 << 2 << 1 << 1 << 10 << 20;
    QTest::newRow("2 up, x1000") << 0 << 2 << 1 << 1 << 1000 << 2000;
    QTest::newRow("increment 4, 10 up") << 0 << 10 << 1 << 4 << 1 << 40;
    QTest::newRow("wraps past the largest") << IntMax << 1 << 1 << 1 << 1 << IntMin;
    // 3 * 1000000 * 1000 is 3000000000, beyond int; less 2^32 it is -1294967296.
    QTest::newRow("wraps in the product") << 0 << 3 << 1 << 1000000 << 1000 << -1294967296;
}

void TestNumEditLogic::dragValue()
{
    QFETCH(int, startValue);
    QFETCH(int, up);
    QFETCH(int, increStep);
    QFETCH(int, increment);
    QFETCH(int, multiplier);
    QFETCH(int, expected);
    const int startY = 8;
    // Screen y grows downwards, so moving up subtracts from the start. With 10 up the pointer ends
    // at -2, which also covers a negative coordinate.
    QCOMPARE(DragValue(startValue, startY, startY - up, increStep, increment, multiplier),
             expected);
}

void TestNumEditLogic::dragMultiplier()
{
    QCOMPARE(DragMultiplier(false, false), 1);
    QCOMPARE(DragMultiplier(true, false), 10);
    QCOMPARE(DragMultiplier(false, true), 100);
    // Both flags together multiply, 10 * 100, and do not add up to 110.
    QCOMPARE(DragMultiplier(true, true), 1000);
}

void TestNumEditLogic::captionPointSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("points");
    // No single ratio, rounded or truncated, fits these rows: 12 already gives 5, as 17 does,
    // while 10 gives only 3.
    QTest::newRow("10") << 10 << 3;
    QTest::newRow("17") << 17 << 5;
    QTest::newRow("5") << 5 << 1;
    QTest::newRow("12") << 12 << 5;
}

void TestNumEditLogic::captionPointSize()
{
    QFETCH(int, width);
    QFETCH(int, points);
    QCOMPARE(HandleCaptionPointSize(width), points);
}

// No application object is created. The value types and plain functions used here do without one;
// a test needing an event loop or widgets would need another main macro.
QTEST_APPLESS_MAIN(TestNumEditLogic)
#include "tst_numeditlogic.moc"
