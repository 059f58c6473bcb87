// The numeric field as assistive technology sees it: a spin button with its value and range,
// Increase and Decrease as the arrows step, the text readable and editable, and its drag handle
// and arrows named and out of the keyboard's way. (That each change of Value is announced
// shows on the AT-SPI bus only: tests/e2e/accessibility.sh; Qt's offscreen platform has no
// accessibility to send events to.)
#include "UnitTDKNumEdit.h"
#include "dragbutton.h"
#include "rspinbutton.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// A field of the settings dialog's kind: 100..1000, Increment 4, labelled "幅".
struct LabelledField
{
    QWidget window;
    QLabel *label = new QLabel(u"幅"_s, &window);
    TDKNumEdit *field = new TDKNumEdit(&window);

    LabelledField()
    {
        label->setBuddy(field);
        field->setMaxValue(1000);
        field->setMinValue(100);
        field->setIncrement(4);
        field->setValue(250);
        field->move(0, 20);
        field->resize(65, 20);
    }
};

} // namespace

class TestNumEditAccessible : public QObject
{
    Q_OBJECT

private slots:
    void spinButtonNamedByItsLabel();
    void valueAndRange_data();
    void valueAndRange();
    void increaseAndDecreaseStepAsTheArrows_data();
    void increaseAndDecreaseStepAsTheArrows();
    void setValueClamps();
    void textIsReadableAndEditable();
    void handleAndArrowsNamedOutOfTheTabOrder();
};

void TestNumEditAccessible::spinButtonNamedByItsLabel()
{
    LabelledField form;
    QAccessibleInterface *iface = accessibleOf(form.field);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QCOMPARE(iface->text(QAccessible::Name), u"幅"_s);
    QCOMPARE(iface->text(QAccessible::Value), u"250"_s);
    QVERIFY(iface->state().focusable);
    QVERIFY(iface->state().editable);
    // The label stands for the field as a relation too.
    const auto labels = iface->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), form.label);
    // A name given to the field wins over its label.
    form.field->setAccessibleName(u"画面サイズ（横）"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"画面サイズ（横）"_s);
}

void TestNumEditAccessible::valueAndRange_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    QTest::newRow("in range") << 0 << 255 << u"120"_s << 120 << 0 << 255;
    QTest::newRow("typed above the range: the clamped value") << 100 << 1000 << u"5000"_s
                                                              << 1000 << 100 << 1000;
    QTest::newRow("typed below the range") << 100 << 1000 << u"5"_s << 100 << 100 << 1000;
    QTest::newRow("no range spans every integer") << 0 << 0 << u"-123"_s << -123 << lowest
                                                  << highest;
}

void TestNumEditAccessible::valueAndRange()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, typed);
    TDKNumEdit field;
    field.setMaxValue(max);
    field.setMinValue(min);
    field.setText(typed);
    QAccessibleValueInterface *value = accessibleOf(&field)->valueInterface();
    QVERIFY(value);
    QTEST(value->currentValue().toInt(), "value");
    QTEST(value->minimumValue().toInt(), "minimum");
    QTEST(value->maximumValue().toInt(), "maximum");
    QCOMPARE(value->minimumStepSize().toInt(), 1);
}

void TestNumEditAccessible::increaseAndDecreaseStepAsTheArrows_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("after");

    // The arrows step by 1 whatever Increment is (4 here), and stop at the bounds.
    QTest::newRow("increase") << 250 << QAccessibleActionInterface::increaseAction() << 251;
    QTest::newRow("decrease") << 250 << QAccessibleActionInterface::decreaseAction() << 249;
    QTest::newRow("increase at the top") << 1000 << QAccessibleActionInterface::increaseAction()
                                         << 1000;
    QTest::newRow("decrease at the bottom") << 100
                                            << QAccessibleActionInterface::decreaseAction() << 100;
}

void TestNumEditAccessible::increaseAndDecreaseStepAsTheArrows()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    LabelledField form;
    form.field->setValue(start);
    QAccessibleActionInterface *actions = accessibleOf(form.field)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(action));
    QVERIFY(!actions->localizedActionDescription(action).isEmpty());
    // A read-only field steps too, as its arrows do.
    form.field->setReadOnly(true);
    actions->doAction(action);
    QTEST(form.field->Value(), "after");
    QCOMPARE(form.field->text(), QString::number(form.field->Value()));
}

void TestNumEditAccessible::setValueClamps()
{
    LabelledField form;
    QAccessibleValueInterface *value = accessibleOf(form.field)->valueInterface();
    value->setCurrentValue(5000);
    QCOMPARE(form.field->Value(), 1000);
    QCOMPARE(form.field->text(), u"1000"_s);
    // Nor may assistive technology write into a read-only field.
    form.field->setReadOnly(true);
    value->setCurrentValue(300);
    QCOMPARE(form.field->Value(), 1000);
}

void TestNumEditAccessible::textIsReadableAndEditable()
{
    LabelledField form;
    QAccessibleInterface *iface = accessibleOf(form.field);
    QAccessibleTextInterface *text = iface->textInterface();
    QAccessibleEditableTextInterface *editable = iface->editableTextInterface();
    QVERIFY(text);
    QVERIFY(editable);
    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), u"250"_s);
    // Each character's box leads back to it, wherever the caret stands.
    for (const int caret : {0, 3}) {
        form.field->setCursorPosition(caret);
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            const QRect box = text->characterRect(offset);
            QVERIFY(box.width() > 0);
            QCOMPARE(text->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), offset);
        }
    }
    text->setSelection(0, 1, 3);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(QPair(start, end), QPair(1, 3));
    // Text written through the interface sets Value as typing does.
    editable->replaceText(0, 1, u"7"_s);
    QCOMPARE(form.field->text(), u"750"_s);
    QCOMPARE(form.field->Value(), 750);
    editable->insertText(3, u"0"_s);
    QCOMPARE(form.field->Value(), 1000);
    QCOMPARE(text->cursorPosition(), 4);
    form.field->setReadOnly(true);
    editable->deleteText(0, 4);
    QCOMPARE(form.field->text(), u"7500"_s);
}

void TestNumEditAccessible::handleAndArrowsNamedOutOfTheTabOrder()
{
    LabelledField form;
    auto *handle = form.field->findChild<TDragButton *>();
    auto *pair = form.field->findChild<TRSpinButton *>();
    struct Child
    {
        QWidget *widget;
        QString name;
    };
    const Child children[] = {{handle, u"ドラッグで増減"_s},
                              {pair, u"増減"_s},
                              {pair->UpButton(), u"増やす"_s},
                              {pair->DownButton(), u"減らす"_s}};
    for (const Child &child : children) {
        QCOMPARE(accessibleOf(child.widget)->text(QAccessible::Name), child.name);
        QCOMPARE(child.widget->focusPolicy(), Qt::NoFocus);
    }
    // The arrows press as buttons do (Qt's press is an animated click, a moment later).
    QAccessibleInterface *up = accessibleOf(pair->UpButton());
    QCOMPARE(up->role(), QAccessible::Button);
    up->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(form.field->Value(), 251);
}

QTEST_MAIN(TestNumEditAccessible)
#include "tst_numeditaccessible.moc"
