// The arithmetic of applying the settings: clipping to the screen, colour values, the
// autosave interval and the face name the font takes.
#include "memosettings.h"
#include "settingslogic.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The extremes of int feed the rows where a plain 32-bit sum or product would overflow.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// Left, Top, W and H, whose sums may lie beyond 32 bits (QRect would overflow).
struct Bounds
{
    int left, top, w, h;
    // QCOMPARE needs this to compare two Bounds; the defaulted form covers all four members.
    bool operator==(const Bounds &) const = default;
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and must be
// used at global scope.
Q_DECLARE_METATYPE(Bounds)

namespace QTest {
template <>
char *toString(const Bounds &b)
{
    // Prints for example "923, 667, 100 x 100". The joined bytes are a temporary, so qstrdup
    // copies them before they go, into memory that QTest frees itself.
    return qstrdup(QByteArray::number(b.left) + ", " + QByteArray::number(b.top) + ", "
                   + QByteArray::number(b.w) + " x " + QByteArray::number(b.h));
}
} // namespace QTest

// The slots ending in _data fill a table and the slot of the same name without it runs once per
// row. colorPartsIgnoreHighBits() has no table and runs once. No state is kept between tests.
class TestSettingsLogic : public QObject
{
    Q_OBJECT

private slots:
    void clipToScreen_data();
    void clipToScreen();
    void rgb2color_data();
    void rgb2color();
    void color2rgb_data();
    void color2rgb();
    void colorPartsIgnoreHighBits();
    void autosaveMilliseconds_data();
    void autosaveMilliseconds();
    void fontFaceName_data();
    void fontFaceName();
};

// The rows follow from two limits. A position may be at most the screen's extent less 101, and a
// size at most the extent less 1 less the position already clipped. On 1024 x 768 that gives a
// left of at most 923 and a top of at most 667.
void TestSettingsLogic::clipToScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Bounds>("given");
    QTest::addColumn<Bounds>("expected");

    const QSize xga(1024, 768);
    // Left 950 becomes 923, then the width may be 1023 - 923 = 100; top 700 becomes 667 and the
    // height 767 - 667 = 100. Clipping the size from the position as given would leave only 73 and
    // 67.
    QTest::newRow("position, then size from the clipped position")
        << xga << Bounds{950, 700, 250, 250} << Bounds{923, 667, 100, 100};
    QTest::newRow("left 923 stays") << xga << Bounds{923, 0, 50, 50} << Bounds{923, 0, 50, 50};
    QTest::newRow("left 924 clipped") << xga << Bounds{924, 0, 50, 50} << Bounds{923, 0, 50, 50};
    QTest::newRow("top 667 stays") << xga << Bounds{0, 667, 50, 50} << Bounds{0, 667, 50, 50};
    QTest::newRow("top 668 clipped") << xga << Bounds{0, 668, 50, 50} << Bounds{0, 667, 50, 50};
    QTest::newRow("width 523 at left 500 stays")
        << xga << Bounds{500, 0, 523, 50} << Bounds{500, 0, 523, 50};
    QTest::newRow("width 524 at left 500 clipped")
        << xga << Bounds{500, 0, 524, 50} << Bounds{500, 0, 523, 50};
    QTest::newRow("height 667 at top 100 stays")
        << xga << Bounds{0, 100, 50, 667} << Bounds{0, 100, 50, 667};
    QTest::newRow("height 668 at top 100 clipped")
        << xga << Bounds{0, 100, 50, 668} << Bounds{0, 100, 50, 667};
    QTest::newRow("negative position kept")
        << xga << Bounds{-300, -50, 250, 250} << Bounds{-300, -50, 250, 250};
    // A negative position enlarges the room for the size: 1023 + 300 = 1323 wide and 767 + 50 =
    // 817 high.
    QTest::newRow("negative position, size beyond the screen")
        << xga << Bounds{-300, -50, 2000, 2000} << Bounds{-300, -50, 1323, 817};
    // Sizes are limited from above only, so zero and negative ones pass through.
    QTest::newRow("zero and negative size kept")
        << xga << Bounds{10, 10, 0, -10} << Bounds{10, 10, 0, -10};
    QTest::newRow("on a second screen, pulled back")
        << xga << Bounds{1500, 900, 250, 250} << Bounds{923, 667, 100, 100};
    QTest::newRow("defaults on 800 x 800 unchanged")
        << QSize(800, 800) << Bounds{500, 100, 250, 250} << Bounds{500, 100, 250, 250};
    QTest::newRow("defaults on 640 x 480: 139 wide")
        << QSize(640, 480) << Bounds{500, 100, 250, 250} << Bounds{500, 100, 139, 250};
    QTest::newRow("defaults on 640 x 480 from a larger screen's place")
        << QSize(640, 480) << Bounds{600, 200, 400, 300} << Bounds{539, 200, 100, 279};
    // The position limit itself turns negative: 50 - 101 = -51 and 40 - 101 = -61. The size limit
    // still comes out at 100, from 49 + 51 and 39 + 61.
    QTest::newRow("screen smaller than the margin")
        << QSize(50, 40) << Bounds{0, 0, 250, 250} << Bounds{-51, -61, 100, 100};
    // A display with no active output reports a screen of no size.
    QTest::newRow("no screen: nothing clipped")
        << QSize(0, 0) << Bounds{300, 100, 600, 250} << Bounds{300, 100, 600, 250};
    // One missing dimension switches off both axes: left 950 stays, although the width of 1024
    // alone would have pulled it back to 923.
    QTest::newRow("screen of no height: nothing clipped")
        << QSize(1024, 0) << Bounds{950, 700, 250, 250} << Bounds{950, 700, 250, 250};

    // Only a hand-edited file brings these; the sums must not wrap around.
    QTest::newRow("largest position")
        << xga << Bounds{IntMax, IntMax, 250, 250} << Bounds{923, 667, 100, 100};
    QTest::newRow("smallest position kept")
        << xga << Bounds{IntMin, IntMin, 250, 250} << Bounds{IntMin, IntMin, 250, 250};
    QTest::newRow("largest size clipped")
        << xga << Bounds{500, 100, IntMax, IntMax} << Bounds{500, 100, 523, 667};
    QTest::newRow("smallest size kept")
        << xga << Bounds{500, 100, IntMin, IntMin} << Bounds{500, 100, IntMin, IntMin};
    // The size limit is 1023 + 2147483648 here, more than an int can hold. Reckoned in 32 bits it
    // would wrap to a negative number and the width would be cut wrongly.
    QTest::newRow("smallest position with largest size")
        << xga << Bounds{IntMin, IntMin, IntMax, IntMax} << Bounds{IntMin, IntMin, IntMax, IntMax};
    QTest::newRow("slightly negative position with largest size")
        << xga << Bounds{-2, -3, IntMax, IntMax} << Bounds{-2, -3, 1025, 770};
}

void TestSettingsLogic::clipToScreen()
{
    QFETCH(QSize, screen);
    QFETCH(Bounds, given);
    QFETCH(Bounds, expected);

    TMemoSettings s;
    s.Left = given.left;
    s.Top = given.top;
    s.W = given.w;
    s.H = given.h;
    s.FT_SIZE = 10;
    // Copied before the call, so it still holds the other fields as they were.
    TMemoSettings untouched = s;

    ClipToScreen(s, screen.width(), screen.height());

    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((Bounds{s.Left, s.Top, s.W, s.H}), expected);
    // Nothing but position and size is touched.
    untouched.Left = s.Left;
    untouched.Top = s.Top;
    untouched.W = s.W;
    untouched.H = s.H;
    // The copy has just been given the four clipped values, so a difference here can only come
    // from some other field.
    QCOMPARE(s, untouched);
}

// The value is r + g * 256 + b * 65536, and the parts are not masked first. That is why 256 in one
// part shows up as 1 in the next one.
void TestSettingsLogic::rgb2color_data()
{
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("black") << 0 << 0 << 0 << 0;
    QTest::newRow("white") << 255 << 255 << 255 << 0xFFFFFF;
    QTest::newRow("red in the lowest byte") << 255 << 0 << 0 << 0x0000FF;
    QTest::newRow("green in the second") << 0 << 255 << 0 << 0x00FF00;
    QTest::newRow("blue in the third") << 0 << 0 << 255 << 0xFF0000;
    QTest::newRow("red 256 carries into green") << 256 << 0 << 0 << 256;
    QTest::newRow("green 256 carries into blue") << 0 << 256 << 0 << 0x010000;
    QTest::newRow("blue 256 reaches the top byte") << 0 << 0 << 256 << 0x01000000;
    QTest::newRow("negative red") << -1 << 0 << 0 << -1;
    // 32768 * 65536 is 2147483648, one more than the largest int, and the result must be the
    // smallest int. Signed overflow is undefined in C++, so the sum cannot simply be left to int
    // arithmetic.
    QTest::newRow("wraps in 32 bits") << 0 << 0 << 32768 << IntMin;
}

void TestSettingsLogic::rgb2color()
{
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(int, expected);
    QCOMPARE(RGB2COLOR(r, g, b), expected);
}

// Kinds 1, 2 and 3 pick red, green and blue; the rows outside that range give 0.
void TestSettingsLogic::color2rgb_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");

    QTest::newRow("red") << 0x123456 << 1 << 0x56;
    QTest::newRow("green") << 0x123456 << 2 << 0x34;
    QTest::newRow("blue") << 0x123456 << 3 << 0x12;
    // Blue is the value divided by 65536 with no remainder taken, so whatever lies above it comes
    // along: 0x7F12 and not 0x12.
    QTest::newRow("blue keeps the top byte") << 0x7F123456 << 3 << 0x7F12;
    QTest::newRow("kind 0") << 0x123456 << 0 << 0;
    QTest::newRow("kind 4") << 0x123456 << 4 << 0;
    QTest::newRow("carried red 256 is green 1") << 256 << 2 << 1;
    // Truncating division; a remainder takes the sign of the dividend.
    QTest::newRow("red of -1") << -1 << 1 << -1;
    // -1 / 256 truncates to 0. An arithmetic right shift by eight bits would give -1 instead, so
    // the two are not interchangeable here.
    QTest::newRow("green of -1") << -1 << 2 << 0;
    QTest::newRow("green of -256") << -256 << 2 << -1;
    QTest::newRow("blue of -65537") << -65537 << 3 << -1;
}

void TestSettingsLogic::color2rgb()
{
    QFETCH(int, color);
    QFETCH(int, kind);
    QFETCH(int, expected);
    QCOMPARE(Color2RGB(color, kind), expected);
}

// What the memo shows of a colour value: bits above the blue part play no part.
void TestSettingsLogic::colorPartsIgnoreHighBits()
{
    const Rgb carried = ColorParts(RGB2COLOR(256, 0, 0));
    QCOMPARE(carried.red, 0);
    QCOMPARE(carried.green, 1);
    QCOMPARE(carried.blue, 0);

    // Blue 511 is 0x1FF, which makes the whole value 0x1FFFFFF. Only the low eight bits of the
    // blue part count, leaving 255, where Color2RGB with kind 3 would return 511.
    const Rgb high = ColorParts(RGB2COLOR(255, 255, 511));
    QCOMPARE(high.red, 255);
    QCOMPARE(high.green, 255);
    QCOMPARE(high.blue, 255);
}

// Seconds become milliseconds. Zero stands for no autosave, and negative input is folded into it.
void TestSettingsLogic::autosaveMilliseconds_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<int>("expected");

    QTest::newRow("default 30 s") << 30 << 30000;
    QTest::newRow("one second") << 1 << 1000;
    QTest::newRow("zero: no ticks") << 0 << 0;
    QTest::newRow("negative: no ticks") << -5 << 0;
    QTest::newRow("largest exact") << 2147483 << 2147483000;
    // 2147484 * 1000 is 2147484000, which is 353 more than an int holds. Wrapped, it would turn
    // negative; held at the maximum, the interval stays a very long one.
    QTest::newRow("beyond 32 bits held at the longest") << 2147484 << IntMax;
    QTest::newRow("largest integer") << IntMax << IntMax;
    QTest::newRow("smallest integer") << IntMin << 0;
}

void TestSettingsLogic::autosaveMilliseconds()
{
    QFETCH(int, save);
    QFETCH(int, expected);
    QCOMPARE(AutosaveMilliseconds(save), expected);
}

// At most the first 31 bytes of the face name, never half a character.
void TestSettingsLogic::fontFaceName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QString ka = u"ア"_s; // two bytes in CP932
    QTest::newRow("default face") << u"ＭＳ ゴシック"_s << u"ＭＳ ゴシック"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("31 ASCII bytes whole") << QString(31, u'a') << QString(31, u'a');
    QTest::newRow("32 ASCII bytes cut") << QString(32, u'a') << QString(31, u'a');
    // One byte and fifteen pairs make exactly 31, so a name that fills the limit with a complete
    // character is not shortened.
    QTest::newRow("31 bytes ending in a double byte")
        << u"a"_s + ka.repeated(15) << u"a"_s + ka.repeated(15);
    // Sixteen pairs are 32 bytes. Byte 31 would be the first half of the last character, so the
    // whole character goes and 30 bytes remain.
    QTest::newRow("double byte across the 31st byte")
        << ka.repeated(16) << ka.repeated(15);
    // Each of these characters takes three bytes in UTF-8. Eleven make 33, and ten make 30, the
    // most that fits without splitting one.
    QTest::newRow("UTF-8 name cut at a character")
        << u"한"_s.repeated(11) << u"한"_s.repeated(10);
}

void TestSettingsLogic::fontFaceName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(FontFaceName(name), expected);
}

// The functions tested need no window system, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSettingsLogic)
#include "tst_settingslogic.moc"
