// The memo window and the settings dialog as assistive technology sees them: their roles and
// names, each field and the font list named after the labels that stand for it (the labels
// unchanged), and focus marks on the buttons that can be seen.
#include "../support/cfgcontrols.h"
#include "../support/homesandbox.h"
#include "application.h"
#include "cfgformfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace CfgFormFixture;

namespace {

// Qt makes the interface on the first query, then caches and owns it, so callers must not delete
// it. The tests use the result without a null check.
QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QLabel *label(const char *name)
{
    return CfgControls::control<QLabel>(name);
}

} // namespace

// All the tests share one memo window and one dialog, made in initTestCase and run in the order
// declared here. What one leaves behind, such as the font box's text or the focus, is there for
// the next.
class TestCfgAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowsHaveTheirRolesAndNames();
    void controlsNamedByTheirLabels_data();
    void controlsNamedByTheirLabels();
    void labelsKeepTheirCaptions();
    void fontListNamedByItsLabel();
    void focusMarkCanBeSeen_data();
    void focusMarkCanBeSeen();
};

// The order matters: resetForms uses MainForm, and CFGForm is only certain to exist once
// openAndActivate has clicked the settings button. If a step fails, Qt Test skips the tests that
// would use the missing dialog.
void TestCfgAccessible::initTestCase()
{
    createForms();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    resetForms();
    QVERIFY(openAndActivate());
}

void TestCfgAccessible::cleanupTestCase()
{
    destroyForms();
}

void TestCfgAccessible::windowsHaveTheirRolesAndNames()
{
    QAccessibleInterface *memoWindow = accessibleOf(MainForm);
    QCOMPARE(memoWindow->role(), QAccessible::Window);
    // The same text that main puts into TApplication::Title before the forms are made.
    QCOMPARE(memoWindow->text(QAccessible::Name), u"Zendory"_s);
    QCOMPARE(accessibleOf(MainForm->Memo)->text(QAccessible::Name), u"メモ"_s);
    QAccessibleInterface *dialog = accessibleOf(CFGForm);
    QCOMPARE(dialog->role(), QAccessible::Dialog);
    QCOMPARE(dialog->text(QAccessible::Name), u"【 設定パネル 】"_s);
}

void TestCfgAccessible::controlsNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    // A QLabel has room for one buddy, so where a label stands for several fields only one row
    // names it: Label1 belongs to the red field, and green and blue leave this empty.
    QTest::addColumn<QString>("buddyOf"); // the label whose buddy it is, or none

    QTest::newRow("width") << u"Edt_W"_s << u"画面サイズ（横）"_s << u"Label7"_s;
    // The expected name joins two captions and drops the leading mark: Label2's "■左上基準の画面位置" and
    // Label4's "下に" give "左上基準の画面位置（下に）".
    QTest::newRow("top") << u"Edt_Top"_s << u"左上基準の画面位置（下に）"_s << u"Label4"_s;
    QTest::newRow("left") << u"Edt_Left"_s << u"左上基準の画面位置（右に）"_s << u"Label6"_s;
    QTest::newRow("height") << u"Edt_H"_s << u"画面サイズ（縦）"_s << QString();
    QTest::newRow("background red") << u"Edt_BG_R"_s << u"背景色（R）"_s << u"Label1"_s;
    QTest::newRow("background green") << u"Edt_BG_G"_s << u"背景色（G）"_s << QString();
    QTest::newRow("background blue") << u"Edt_BG_B"_s << u"背景色（B）"_s << QString();
    QTest::newRow("font green") << u"Edt_FT_G"_s << u"FONTカラー（G）"_s << QString();
    QTest::newRow("font red") << u"Edt_FT_R"_s << u"FONTカラー（R）"_s << u"Label3"_s;
    QTest::newRow("font blue") << u"Edt_FT_B"_s << u"FONTカラー（B）"_s << QString();
    QTest::newRow("font size") << u"Edt_FT_SIZE"_s << u"FONTサイズ"_s << u"Label5"_s;
    QTest::newRow("autosave") << u"Edt_SAVE"_s << u"自動保存間隔（秒）"_s << u"Label12"_s;
    QTest::newRow("font list") << u"Box_Font"_s << u"FONT"_s << u"Label11"_s;
}

void TestCfgAccessible::controlsNamedByTheirLabels()
{
    QFETCH(QString, control);
    QFETCH(QString, buddyOf);
    // Looked up as a plain QWidget because the rows mix number fields with the font combo box.
    auto *widget = CFGForm->findChild<QWidget *>(control);
    QVERIFY(widget);
    QTEST(accessibleOf(widget)->text(QAccessible::Name), "name");
    // Rows without a buddy end here, with only their name checked.
    if (buddyOf.isEmpty())
        return;
    // The temporary byte array lives until the end of this statement, so the pointer passed to
    // label stays valid during the lookup.
    QCOMPARE(label(buddyOf.toLatin1().constData())->buddy(), widget);
    // Each relation pairs an interface with its kind. Exactly one is expected, so a second label
    // claiming the same field would fail here.
    const auto labels = accessibleOf(widget)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object()->objectName(), buddyOf);
}

void TestCfgAccessible::labelsKeepTheirCaptions()
{
    // The buddies add no access key: the captions stay as the window description has them,
    // and the buttons and check boxes keep theirs.
    const std::pair<const char *, QString> captions[] = {
        {"Label2", u"■左上基準の画面位置"_s}, {"Label4", u"下に"_s},
        {"Label6", u"右に"_s},                {"Label7", u"■画面サイズ（横×縦）"_s},
        {"Label1", u"■背景色（RGB）"_s},      {"Label3", u"■FONTカラー（RGB）"_s},
        {"Label11", u"■FONT"_s},              {"Label5", u"■FONTサイズ"_s},
        {"Label12", u"■自動保存間隔"_s},      {"Label13", u"秒"_s},
    };
    for (const auto &[name, caption] : captions)
        QCOMPARE(label(name)->text(), caption);
    // text() returns the caption with its "&" marker, while the accessible name below has it
    // removed: "キャンセル(&X)" is announced as "キャンセル(X)".
    QCOMPARE(CfgControls::button("Btn_OK")->text(), u"OK(&O)"_s);
    QCOMPARE(CfgControls::button("Btn_X")->text(), u"キャンセル(&X)"_s);
    QCOMPARE(accessibleOf(CfgControls::button("Btn_X"))->text(QAccessible::Name),
             u"キャンセル(X)"_s);
}

void TestCfgAccessible::fontListNamedByItsLabel()
{
    QComboBox *box = CfgControls::fontBox();
    // Sets the edit text without picking a list entry. The name must stay "FONT" while the value
    // follows this text.
    box->setEditText(u"IPAGothic"_s);
    QAccessibleInterface *iface = accessibleOf(box);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QCOMPARE(iface->text(QAccessible::Name), u"FONT"_s);
    QCOMPARE(iface->text(QAccessible::Value), u"IPAGothic"_s);
    QVERIFY(iface->state().editable);
    // Its list and its line edit, each with it as their parent.
    QCOMPARE(iface->childCount(), 2);
    QCOMPARE(iface->child(0)->object(), box->view());
    QCOMPARE(iface->child(1)->object(), box->lineEdit());
    // The round trip from child to index and back to the parent must agree, as assistive
    // technology walks the tree both ways.
    QCOMPARE(iface->indexOfChild(iface->child(1)), 1);
    QCOMPARE(iface->child(1)->parent(), iface);
    QCOMPARE(iface->child(1)->text(QAccessible::Value), u"IPAGothic"_s);
    // Other combo boxes keep Qt's own interface, which on Linux names a box by its text.
    QComboBox other;
    other.addItem(u"item"_s);
    QCOMPARE(accessibleOf(&other)->text(QAccessible::Name), u"item"_s);
    // Opens the list as a screen reader would, through the action interface. The popup is closed
    // again below, so that it does not take the input of the tests that follow.
    iface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(box->view()->isVisible());
    QVERIFY(iface->state().expanded);
    box->hidePopup();
    QTRY_VERIFY(!box->view()->isVisible());
}

void TestCfgAccessible::focusMarkCanBeSeen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("from"); // the control the key moves the focus from
    QTest::addColumn<int>("key");

    QTest::newRow("cancel") << u"Btn_X"_s << u"Edt_H"_s << int(Qt::Key_Tab);
    QTest::newRow("OK") << u"Btn_OK"_s << u"Btn_X"_s << int(Qt::Key_Tab);
    QTest::newRow("the memo's exit") << u"BtnE"_s << u"Memo"_s << int(Qt::Key_Backtab);
    QTest::newRow("the memo's settings") << u"Btn"_s << u"BtnE"_s << int(Qt::Key_Backtab);
}

void TestCfgAccessible::focusMarkCanBeSeen()
{
    QFETCH(QString, button);
    QFETCH(QString, from);
    QFETCH(int, key);
    // The underscore decides: "Btn_X" and "Btn_OK" are in the dialog, "BtnE" and "Btn" in the memo
    // window.
    QWidget *window = button.startsWith(u"Btn_"_s) ? static_cast<QWidget *>(CFGForm) : MainForm;
    auto *pushButton = window->findChild<QPushButton *>(button);
    auto *before = window->findChild<QWidget *>(from);
    QVERIFY(pushButton);
    QVERIFY(before);
    // hasFocus is true only in the active window, so the button's own window has to be activated
    // first.
    window->activateWindow();
    QVERIFY(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    before->setFocus(Qt::OtherFocusReason);
    // Grabbed while the focus is still on the other control; after the key there is no unfocused
    // picture to compare with.
    const QImage plain = pushButton->grab().toImage();
    // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, so both are sent.
    QTest::keyClick(before, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(pushButton->hasFocus());
    const QImage marked = pushButton->grab().toImage();

    // The same button, focused alike, as the desktop's style alone draws it.
    QStyle *markStyle = pushButton->style();
    // A null style puts the widget back on the application's style. setStyle takes no ownership,
    // so the saved style is still there to be restored.
    pushButton->setStyle(nullptr);
    const QImage styleAlone = pushButton->grab().toImage();
    pushButton->setStyle(markStyle);

    // A ring 2 pixels wide, 2 pixels in from the edge, in the highlight colour, which the
    // unfocused button has nowhere; every other pixel as the style alone draws it.
    const QRgb highlight = pushButton->palette().color(QPalette::Highlight).rgb();
    // For an 80 x 25 button, outer spans x 2 to 77 and y 2 to 22, inner x 4 to 75 and y 4 to 20.
    // The ring is then columns 2, 3, 76 and 77 and rows 2, 3, 21 and 22, within outer.
    const QRect outer = marked.rect().adjusted(2, 2, -2, -2);
    const QRect inner = outer.adjusted(2, 2, -2, -2);
    int differing = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            const bool onRing = outer.contains(x, y) && !inner.contains(x, y);
            if (onRing) {
                QCOMPARE(marked.pixel(x, y), highlight);
                QVERIFY(plain.pixel(x, y) != highlight);
            } else {
                // Counted rather than compared one by one, so that a failure reports how many
                // pixels differ.
                differing += marked.pixel(x, y) != styleAlone.pixel(x, y);
            }
        }
    }
    QCOMPARE(differing, 0);
}

// Written out instead of using QTEST_MAIN because the forms need a TApplication. The sandbox is
// entered before qExec, since initTestCase already deletes the setting.ini in the program's
// folder.
int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    HomeSandbox::enter();
    TApplication::Title = u"Zendory"_s;
    TestCfgAccessible test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cfgaccessible.moc"
