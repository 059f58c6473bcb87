// CP932 (Windows-31J) text of the program's files, and the UTF-8 fallback.
#include "ansitext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestAnsiText : public QObject
{
    Q_OBJECT

private slots:
    void cp932_data();
    void cp932();
    void undecodableBytesRoundTrip_data();
    void undecodableBytesRoundTrip();
    void textOutsideCp932_data();
    void textOutsideCp932();
    void looksLikeUtf8_data();
    void looksLikeUtf8();
    void isCp932_data();
    void isCp932();
    void decodeChoosesEncoding_data();
    void decodeChoosesEncoding();
    void everyCharacterRoundTrips();
};

// Both ways: the bytes decode to the text and the text encodes to the bytes.
void TestAnsiText::cp932_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << QByteArray("TOP=100\r\n") << u"TOP=100\r\n"_s;
    QTest::newRow("backslash stays a backslash") << QByteArray("a\\b") << u"a\\b"_s;
    QTest::newRow("default face name")
        << QByteArray("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e")
        << u"ＭＳ ゴシック"_s;
    QTest::newRow("resource face name")
        << QByteArray("\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e")
        << u"ＭＳ Ｐゴシック"_s;
    QTest::newRow("half-width katakana") << QByteArray("\xb1\xb2") << u"ｱｲ"_s;
    // The Windows-31J mappings, where plain Shift_JIS differs.
    QTest::newRow("wave dash as full-width tilde") << QByteArray("\x81\x60") << u"～"_s;
    QTest::newRow("full-width reverse solidus") << QByteArray("\x81\x5f") << u"＼"_s;
    QTest::newRow("NEC circled digit") << QByteArray("\x87\x40") << u"①"_s;
    QTest::newRow("IBM small roman numeral") << QByteArray("\xfa\x40") << u"ⅰ"_s;
    QTest::newRow("user-defined area") << QByteArray("\xf0\x40") << QString(QChar(0xE000));
    // Longer than one buffer of the conversion.
    QTest::newRow("long text") << QByteArray("\x83\x41").repeated(10000) << u"ア"_s.repeated(10000);
}

void TestAnsiText::cp932()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    // Encoded first: the conversion learns its table entries as it goes, and the first
    // question about each of these characters is then an encoding one.
    QByteArray encoded("untouched");
    QVERIFY(AnsiText::toCp932(text, encoded));
    QCOMPARE(encoded, bytes);
    QCOMPARE(AnsiText::fromCp932(bytes), text);
    QCOMPARE(AnsiText::encode(text), bytes);
}

// Bytes that CP932 cannot decode are kept, so any file reads and writes back unchanged.
void TestAnsiText::undecodableBytesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decodablePart");

    QTest::newRow("0x80 alone") << QByteArray("\x80") << QString();
    QTest::newRow("0xA0 between letters") << QByteArray("a\xa0z") << u"az"_s;
    QTest::newRow("FD FE FF") << QByteArray("\xfd\xfe\xff") << QString();
    QTest::newRow("lead byte cut off at the end") << QByteArray("ab\x82") << u"ab"_s;
    QTest::newRow("lead byte before a blank") << QByteArray("\x82 x") << u" x"_s;
    QTest::newRow("unassigned double byte")
        << QByteArray("\x85\x40\x82\x6c") << u"@Ｍ"_s;
    QTest::newRow("among Japanese")
        << QByteArray("\x83\x41\x80\x83\x41") << u"アア"_s;
}

void TestAnsiText::undecodableBytesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decodablePart);

    const QString text = AnsiText::fromCp932(bytes);
    QString readable = text;
    readable.removeIf([](QChar c) { return c.unicode() >= 0xF700 && c.unicode() <= 0xF7FF; });
    QCOMPARE(readable, decodablePart);

    QByteArray encoded;
    QVERIFY(AnsiText::toCp932(text, encoded));
    QCOMPARE(encoded, bytes);
    QCOMPARE(AnsiText::decode(bytes), text);
    QCOMPARE(AnsiText::encode(text), bytes);
}

// A character CP932 cannot hold is never lost: such a text is written as UTF-8.
void TestAnsiText::textOutsideCp932_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("hangul") << u"한국어"_s << u"한국어"_s.toUtf8();
    QTest::newRow("emoji") << u"memo 😀"_s << u"memo 😀"_s.toUtf8();
    QTest::newRow("Japanese with one outside character")
        << u"ＭＳ ゴシック €"_s << u"ＭＳ ゴシック €"_s.toUtf8();
    // Read back, a leading U+FEFF is taken for a byte-order mark and dropped: it needs one.
    QTest::newRow("a leading U+FEFF") << u"\uFEFFmemo"_s << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFmemo");
    QTest::newRow("U+FEFF alone") << u"\uFEFF"_s << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF");
    QTest::newRow("U+FEFF further on") << u"a\uFEFF"_s << QByteArray("a\xEF\xBB\xBF");
}

void TestAnsiText::textOutsideCp932()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    QByteArray out("untouched");
    QVERIFY(!AnsiText::toCp932(text, out));
    QCOMPARE(out, QByteArray("untouched"));

    QCOMPARE(AnsiText::encode(text), written);
    QCOMPARE(AnsiText::decode(written), text);
}

void TestAnsiText::looksLikeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("ascii only") << QByteArray("TOP=100") << false;
    QTest::newRow("UTF-8 Japanese") << u"ゴシック"_s.toUtf8() << true;
    QTest::newRow("UTF-8 emoji") << u"😀"_s.toUtf8() << true;
    QTest::newRow("CP932 Japanese") << QByteArray("\x83\x53\x83\x56\x83\x62\x83\x4e") << false;
    QTest::newRow("UTF-8 cut inside a character") << u"ゴ"_s.toUtf8().first(2) << false;
    QTest::newRow("overlong encoding") << QByteArray("\xc0\x80") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
}

void TestAnsiText::looksLikeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(AnsiText::looksLikeUtf8(bytes), expected);
}

void TestAnsiText::isCp932_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("TOP=100") << true;
    QTest::newRow("CP932 Japanese") << QByteArray("\x83\x53\x83\x56") << true;
    QTest::newRow("half-width katakana that is UTF-8 too") << QByteArray("\xC3\xBD") << true;
    QTest::newRow("UTF-8 that CP932 reads too") << u"メモ"_s.toUtf8() << true;
    QTest::newRow("UTF-8 full-width letters") << u"ＭＳ"_s.toUtf8() << false;
    QTest::newRow("a lead byte cut off") << QByteArray("\x83\x53\x83") << false;
    QTest::newRow("a byte CP932 has no character for") << QByteArray("a\x80") << false;
}

void TestAnsiText::isCp932()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(AnsiText::isCp932(bytes), expected);
}

void TestAnsiText::decodeChoosesEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CP932") << QByteArray("\x82\x6c\x82\x72") << u"ＭＳ"_s;
    QTest::newRow("UTF-8") << u"ＭＳ ゴシック"_s.toUtf8() << u"ＭＳ ゴシック"_s;
    QTest::newRow("ascii") << QByteArray("abc") << u"abc"_s;
}

void TestAnsiText::decodeChoosesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(AnsiText::decode(bytes), expected);
}

QTEST_GUILESS_MAIN(TestAnsiText)
// Over the whole code space: whatever CP932 decodes to a character encodes to a code that
// decodes to that same character (a character with two codes may take the other one).
void TestAnsiText::everyCharacterRoundTrips()
{
    QByteArray all;
    for (int b = 0x20; b < 0x100; ++b)
        all.append(char(b)).append(' ');
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            all.append(char(lead)).append(char(trail)).append(' ');
    const QString text = AnsiText::fromCp932(all);
    QByteArray encoded;
    QVERIFY(AnsiText::toCp932(text, encoded));
    QCOMPARE(AnsiText::fromCp932(encoded), text);
}

#include "tst_ansitext.moc"
