// The settings dialog at the keyboard: its tab order, and which keys press its buttons.
#include "../support/cfgcontrols.h"
#include "../support/homesandbox.h"
#include "UnitTDKNumEdit.h"
#include "application.h"
#include "cfgformfixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace CfgFormFixture;

// Drives the settings dialog with simulated key presses and checks where the focus goes, whether
// the dialog closes and what the ini then holds. Both tests share global forms, which are created
// once at the start, reset before each test function or data row and destroyed at the end. A test
// first opens and activates the dialog, because the keys are sent to whichever widget has the
// focus. The rows of keys_data are run one by one through keys.
class TestCfgFormKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { resetForms(); }
    void cleanupTestCase() { destroyForms(); }

    void tabOrder();
    void keys_data();
    void keys();
};

void TestCfgFormKeys::initTestCase()
{
    createForms();
    // Qt Test runs none of the test functions if this check fails.
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
}

// The tab order is the designed one, not the visual one.
void TestCfgFormKeys::tabOrder()
{
    // Edt_W stands at both ends, so the 19 Tab presses also prove that the chain closes on itself.
    const QStringList expected = {
        u"Edt_W"_s, u"Edt_Top"_s, u"Edt_Left"_s, u"Edt_H"_s, u"Btn_X"_s, u"Btn_OK"_s,
        u"Edt_BG_R"_s, u"Edt_BG_G"_s, u"Edt_BG_B"_s, u"Edt_FT_G"_s, u"Edt_FT_R"_s,
        u"Edt_FT_B"_s, u"Edt_FT_SIZE"_s, u"Chk_SCT"_s, u"Chk_SCY"_s, u"Box_Font"_s,
        u"Edt_SAVE"_s, u"Chk_CBV"_s, u"Chk_EBV"_s, u"Edt_W"_s,
    };
    QVERIFY(openAndActivate());
    CfgControls::field("Edt_W")->setFocus(Qt::TabFocusReason);
    QStringList visited = {focusedControl()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // The target is looked up anew each time because the previous Tab has moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControl();
    }
    QCOMPARE(visited, expected);
}

void TestCfgFormKeys::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("applied");

    // The streamed types must match the columns exactly, hence int(key) for the int column.
    const auto row = [](const char *name, const QString &focus, Qt::Key key,
                        Qt::KeyboardModifiers modifiers, bool staysOpen, bool applied) {
        QTest::newRow(name) << focus << int(key) << modifiers << staysOpen << applied;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    row("Esc in a field", u"Edt_BG_G"_s, Qt::Key_Escape, none, true, false);
    row("Esc on cancel", u"Btn_X"_s, Qt::Key_Escape, none, true, false);
    row("Enter in a field", u"Edt_BG_G"_s, Qt::Key_Return, none, true, false);
    row("Enter in a check box", u"Chk_SCT"_s, Qt::Key_Enter, none, true, false);
    row("Enter in the font box", u"Box_Font"_s, Qt::Key_Return, none, true, false);
    // Closing and saving are separate results: OK closes and saves, cancel closes without saving.
    row("Enter on OK", u"Btn_OK"_s, Qt::Key_Return, none, false, true);
    row("Enter on cancel", u"Btn_X"_s, Qt::Key_Return, none, false, false);
    row("Alt+O in a field", u"Edt_BG_G"_s, Qt::Key_O, Qt::AltModifier, false, true);
    row("Alt+X in a field", u"Edt_BG_G"_s, Qt::Key_X, Qt::AltModifier, false, false);
}

// Esc closes nothing; Enter presses a button only while it has the focus; Alt+O and Alt+X
// press their buttons from anywhere in the dialog.
void TestCfgFormKeys::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, staysOpen);
    QFETCH(bool, applied);

    QVERIFY(openAndActivate());
    // An edit not yet saved: the ini shows 77 only if the key applied the form, and 255 otherwise.
    CfgControls::field("Edt_BG_R")->setValue(77);
    const int fontItems = CfgControls::fontBox()->count();
    const QString fontName = CfgControls::fontBox()->currentText();
    CFGForm->findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedControl(), focus);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    // Polls, since the dialog may close only after further events; the ini is read once this has
    // settled.
    QTRY_COMPARE(CFGForm->isVisible(), staysOpen);
    QCOMPARE(iniInteger(u"BG"_s, u"R"_s), applied ? 77 : 255);
    // The font box neither adds the name to its list nor swaps it for a listed one.
    QCOMPARE(CfgControls::fontBox()->count(), fontItems);
    QCOMPARE(CfgControls::fontBox()->currentText(), fontName);
}

int main(int argc, char *argv[])
{
    // Writing main by hand lets the run use a TApplication and enter the sandbox before
    // initTestCase creates any form.
    TApplication application(argc, argv);
    HomeSandbox::enter();
    TApplication::Title = u"Zendory"_s;
    TestCfgFormKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cfgform_keys.moc"
