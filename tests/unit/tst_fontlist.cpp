// The settings dialog's font list, made from what the font database reports.
#include "fontlist.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Feeds ScreenFontList made-up family lists and compares the whole result, order included, so the
// outcome does not depend on the fonts installed. Every expected list holds Default exactly once,
// whether the input has it never, once or twice.
class TestFontList : public QObject
{
    Q_OBJECT

private slots:
    void list_data();
    void list();
};

void TestFontList::list_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("foundries of one family merge")
        << QStringList{u"Nimbus Sans [URW ]"_s, u"Nimbus Sans [UKWN]"_s, u"C059 [urw]"_s,
                       u"Nimbus Sans [urw]"_s}
        << QStringList{u"C059"_s, u"Default"_s, u"Nimbus Sans"_s};
    QTest::newRow("generic aliases are not fonts")
        << QStringList{u"Sans Serif"_s, u"Serif"_s, u"Monospace"_s, u"DejaVu Sans Mono"_s}
        << QStringList{u"Default"_s, u"DejaVu Sans Mono"_s};
    // By plain character codes IPAPGothic would come before ipaGothic, as capitals sort first;
    // without case, the g after "ipa" comes before the p.
    QTest::newRow("sorted without regard to case, Default once")
        << QStringList{u"ipaGothic"_s, u"Default"_s, u"DejaVu Serif"_s, u"IPAPGothic"_s}
        << QStringList{u"Default"_s, u"DejaVu Serif"_s, u"ipaGothic"_s, u"IPAPGothic"_s};
    // Only a bracketed part at the end of a name, as in "C059 [urw]", is cut off.
    QTest::newRow("brackets inside a name stay")
        << QStringList{u"Font [Draft] Sans"_s, u"ＭＳ ゴシック"_s}
        << QStringList{u"Default"_s, u"Font [Draft] Sans"_s, u"ＭＳ ゴシック"_s};
    QTest::newRow("a family listed many times appears once")
        << QStringList{u"Noto Sans"_s, u"Default"_s, u"Noto Sans [GOOG]"_s, u"C059"_s,
                       u"Noto Sans"_s, u"Default"_s, u"C059 [urw]"_s}
        << QStringList{u"C059"_s, u"Default"_s, u"Noto Sans"_s};
    // The lower-case name comes first in the input but second in the result, so input order does
    // not settle the tie. Its exact repeat is still dropped.
    QTest::newRow("names that differ only in case both stay")
        << QStringList{u"ipagothic"_s, u"Mono"_s, u"IPAGothic"_s, u"ipagothic"_s}
        << QStringList{u"Default"_s, u"IPAGothic"_s, u"ipagothic"_s, u"Mono"_s};
    QTest::newRow("no fonts at all") << QStringList() << QStringList{u"Default"_s};
}

void TestFontList::list()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, expected);
    QCOMPARE(ScreenFontList(families), expected);
}

QTEST_GUILESS_MAIN(TestFontList)

#include "tst_fontlist.moc"
