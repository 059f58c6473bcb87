// Japanese out of the box: the Windows face names render with an installed Japanese Gothic of
// the same kind, and Qt's own texts (a text field's context menu) follow the user's language.
#include "japanesefonts.h"
#include "qttranslations.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestJapanese : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faceNames_data();
    void faceNames();
    void keptFacesRenderWithTheInstalledFamily();
    void standardMenusInJapanese();
};

void TestJapanese::initTestCase()
{
    SubstituteWindowsFaceNames();
}

void TestJapanese::faceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("monospaced");

    QTest::newRow("ＭＳ ゴシック, monospaced") << u"ＭＳ ゴシック"_s << true;
    QTest::newRow("ＭＳ Ｐゴシック, proportional") << u"ＭＳ Ｐゴシック"_s << false;
}

void TestJapanese::faceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, monospaced);

    const QFont font(name, 12);
    // ./test installs a Japanese Gothic (fonts-ipafont-gothic).
    QVERIFY2(!QFont::substitutes(name).isEmpty(), "no Japanese Gothic installed");
    // (Qt keeps the substitutes' names in lower case.)
    QVERIFY(QFont::substitutes(name).contains(QFontInfo(font).family(), Qt::CaseInsensitive));
    // The font keeps the face's name, as setting.ini does.
    QCOMPARE(font.family(), name);
    const QFontMetrics metrics(font);
    QCOMPARE(metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W'), monospaced);
    // Kanji come from that font itself, not from a fallback.
    QVERIFY(QFontMetrics(QFontInfo(font).family()).inFont(u'日'));
    // The family the program sets in its place, which Qt finds without looking for the name.
    QCOMPARE(RenderingFamily(name).toLower(), QFontInfo(font).family().toLower());
    QCOMPARE(RenderingFamily(u"DejaVu Sans"_s), u"DejaVu Sans"_s);
}

// A window description sets the Windows names on a window and then on widgets made inside it.
void TestJapanese::keptFacesRenderWithTheInstalledFamily()
{
    QWidget window;
    KeepRenderingFamily(&window);
    window.setFont(QFont(u"ＭＳ Ｐゴシック"_s, 9));
    QCOMPARE(window.font().family().toLower(), RenderingFamily(u"ＭＳ Ｐゴシック"_s).toLower());
    QCOMPARE(window.font().pointSize(), 9);

    // Made afterwards, an editor inherits the installed family, and so does its document.
    auto *editor = new QPlainTextEdit(&window);
    QCOMPARE(editor->font().family(), window.font().family());
    KeepRenderingFamily(editor);
    editor->setFont(QFont(u"ＭＳ ゴシック"_s, 10));
    QCOMPARE(editor->font().family().toLower(), RenderingFamily(u"ＭＳ ゴシック"_s).toLower());
    QCOMPARE(editor->document()->defaultFont().family(), editor->font().family());
    QCOMPARE(QFontInfo(editor->font()).family().toLower(), editor->font().family().toLower());

    // An installed family is kept as it was set.
    editor->setFont(QFont(u"DejaVu Sans"_s, 11));
    QCOMPARE(editor->font().family(), u"DejaVu Sans"_s);
    QCOMPARE(editor->font().pointSize(), 11);
}

// Under a locale of another language too (LANG=C, en_US.UTF-8): the interface is Japanese.
void TestJapanese::standardMenusInJapanese()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LoadQtTranslations();
    QPlainTextEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(menu->actions().first()->text().startsWith(u"元に戻す"_s));
}

QTEST_MAIN(TestJapanese)
#include "tst_japanese.moc"
