// The numeric field as the program and the keyboard use it: its properties, the Change event,
// the arrow keys and the focus rules. Typed and pasted text: tst_dknumedit_typing.
#include "UnitTDKNumEdit.h"
#include "beep.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Exercises the numeric field through property writes, key presses and focus changes, comparing
// its text, its Value and the signals it sends. A fresh window holding a plain line edit and the
// field is built for each test function or data row, and destroyed afterwards. The window starts
// hidden; tests that depend on focus show and activate it first. Many checks turn on one
// distinction: Value is the text read as a number and clamped, while the text itself may stay out
// of range until the field is left or a property write replaces it.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
} // namespace

class TestDKNumEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void writingProperties();
    void formOrderEndsWithTheGivenValue();
    void alignmentOnlyOnRealChange();
    void changeFollowsEveryRealChange();
    void arrowKeys_data();
    void arrowKeys();
    void focusArrival_data();
    void focusArrival();
    void focusGivenAsTheFormShows();
    void exitSeesTheNormalisedValue_data();
    void exitSeesTheNormalisedValue();

private:
    void showAndActivate();

    // Owns both widgets below as their parent, so edit and other are valid only from init to
    // cleanup.
    std::unique_ptr<QWidget> window;
    TDKNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    int beeps = 0;
};

void TestDKNumEdit::init()
{
    window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    // Created before the field, so Tab leads from here to the field: the tab chain follows
    // creation order.
    other = new QLineEdit(window.get());
    edit = new TDKNumEdit(window.get());
    layout->addWidget(other);
    layout->addWidget(edit);
    beeps = 0;
    // Counts beeps instead of sounding them. The handler captures this object, so cleanup replaces
    // it with an empty one.
    SetMessageBeepSound([this] { ++beeps; });
}

void TestDKNumEdit::cleanup()
{
    SetMessageBeepSound({});
    window.reset();
}

void TestDKNumEdit::showAndActivate()
{
    // A widget gets the real focus only in an active window, so being visible is not enough for
    // the focus tests.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestDKNumEdit::construction()
{
    QCOMPARE(edit->Value(), 0);
    QCOMPARE(edit->text(), u"0"_s);
    // Both bounds at 0 mean no range, not a range holding only 0.
    QCOMPARE(edit->MinValue(), 0);
    QCOMPARE(edit->MaxValue(), 0);
    QCOMPARE(edit->Increment(), 1);
    QCOMPARE(edit->IncreStep(), 1);
    QCOMPARE(edit->Alignment(), TDKNumEdit::taRightJustify);
    // The mask drops the vertical alignment bits, which are not under test.
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QVERIFY(edit->AutoSelect());
    QVERIFY(!edit->isReadOnly());
    QVERIFY(edit->isEnabled());
    // A new field clamps nothing.
    QCOMPARE(edit->ClampValue(IntMin), IntMin);
    QCOMPARE(edit->ClampValue(-123), -123);
}

void TestDKNumEdit::writingProperties()
{
    edit->setMinValue(0);
    edit->setMaxValue(255);
    edit->setValue(300);
    QCOMPARE(edit->Value(), 255);
    QCOMPARE(edit->text(), u"255"_s);
    // Lowering the bound clamps at once and rewrites the text too, without waiting for the field
    // to be left.
    edit->setMaxValue(100);
    QCOMPARE(edit->Value(), 100);
    QCOMPARE(edit->text(), u"100"_s);

    // Neither step goes below 1: -3 here and 0 further down both leave 1.
    edit->setIncrement(-3);
    QCOMPARE(edit->Increment(), 1);
    edit->setIncrement(7);
    QCOMPARE(edit->Increment(), 7);
    edit->setIncreStep(0);
    QCOMPARE(edit->IncreStep(), 1);
    edit->setIncreStep(4);
    QCOMPARE(edit->IncreStep(), 4);

    // The same writes through the property system, as a form description makes them.
    QVERIFY(edit->setProperty("MinValue", 10));
    QVERIFY(edit->setProperty("MaxValue", 5));
    // With the bounds reversed the lower one is tested first: 3 and 7 are below 10 and become 10,
    // while 10 and 20 are not, exceed 5 and become 5.
    QCOMPARE(edit->ClampValue(3), 10);
    QCOMPARE(edit->ClampValue(7), 10);
    QCOMPARE(edit->ClampValue(10), 5);
    QCOMPARE(edit->ClampValue(20), 5);
    QVERIFY(edit->setProperty("Alignment", QVariant::fromValue(TDKNumEdit::taCenter)));
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void TestDKNumEdit::formOrderEndsWithTheGivenValue()
{
    edit->setIncrement(4);
    edit->setIncreStep(1);
    // The upper bound comes before the lower one, and the text 0 lies below the minimum of 100
    // when it is set. None of these passing states may affect the final 640.
    edit->setMaxValue(1000);
    edit->setMinValue(100);
    edit->setText(u"0"_s);
    edit->setValue(640);
    QCOMPARE(edit->Value(), 640);
    QCOMPARE(edit->text(), u"640"_s);
}

void TestDKNumEdit::alignmentOnlyOnRealChange()
{
    // Someone aligned the text through QLineEdit directly: writing the alignment the field
    // already holds leaves that alone, a different one takes effect.
    edit->QLineEdit::setAlignment(Qt::AlignLeft);
    edit->setAlignment(TDKNumEdit::taRightJustify);
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    edit->setAlignment(TDKNumEdit::taCenter);
    QCOMPARE(edit->Alignment(), TDKNumEdit::taCenter);
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    edit->setAlignment(TDKNumEdit::taLeftJustify);
    QCOMPARE(edit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}


void TestDKNumEdit::changeFollowsEveryRealChange()
{
    edit->setMinValue(100);
    edit->setMaxValue(1000);
    QList<int> valuesSeen;
    // Connected after the bounds are set, because raising the minimum has already turned the text
    // from "0" into "100" and that change must not be recorded.
    connect(edit, &TDKNumEdit::Change, this, [&] { valuesSeen << edit->Value(); });

    edit->setValue(100);    // text "100" already: no change
    edit->setText(u"100"_s); // the same text: no change
    QVERIFY(valuesSeen.isEmpty());
    edit->setValue(250);
    // The text stays "7", yet Value already reads as the clamped 100 when Change arrives.
    edit->setText(u"7"_s);
    // Without the selection the keys would add to the 7, giving 73 and then 730, which is within
    // the range.
    edit->selectAll();
    QTest::keyClicks(edit, u"30"_s);
    // "7", then "3" replacing the selection, then "30": all below the range.
    QCOMPARE(valuesSeen, (QList<int>{250, 100, 100, 100}));
    QCOMPARE(edit->text(), u"30"_s);
}

void TestDKNumEdit::arrowKeys_data()
{
    // Both bounds at 0 again mean no range. The start is given as text so that empty and
    // out-of-range contents can be tried.
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("increment");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    const Qt::KeyboardModifiers none;
    QTest::newRow("no range: up from 7")
        << 0 << 0 << 4 << u"7"_s << int(Qt::Key_Up) << none << u"11"_s << 11;
    // Empty text counts as 0, so one step of 4 down gives -4.
    QTest::newRow("no range: down from nothing")
        << 0 << 0 << 4 << u""_s << int(Qt::Key_Down) << none << u"-4"_s << -4;
    QTest::newRow("from the text below the range")
        << 100 << 1000 << 4 << u"5"_s << int(Qt::Key_Up) << none << u"100"_s << 100;
    // 98 + 4 = 102 shows that the step starts from the text; starting from the clamped Value of
    // 100 would give 104.
    QTest::newRow("from the text within the range")
        << 100 << 1000 << 4 << u"98"_s << int(Qt::Key_Up) << none << u"102"_s << 102;
    QTest::newRow("clamped at the top")
        << 100 << 1000 << 4 << u"998"_s << int(Qt::Key_Up) << none << u"1000"_s << 1000;
    QTest::newRow("modifiers change nothing")
        << 0 << 0 << 4 << u"7"_s << int(Qt::Key_Up)
        << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << u"11"_s << 11;
    QTest::newRow("wraps past the largest")
        << 0 << 0 << 1 << u"2147483647"_s << int(Qt::Key_Up) << none << u"-2147483648"_s << IntMin;
    // -2147483647 - 2 is one below the smallest int and wraps round to the largest.
    QTest::newRow("wraps past the smallest")
        << 0 << 0 << 2 << u"-2147483647"_s << int(Qt::Key_Down) << none << u"2147483647"_s << IntMax;
    // The sum wraps to -2147483648 before it is clamped, so the result is -10; clamping without
    // the wrap would give 10.
    QTest::newRow("wraps, then clamped")
        << -10 << 10 << 1 << u"2147483647"_s << int(Qt::Key_Up) << none << u"-10"_s << -10;
    // With the lower bound above the upper one, clamping twice is not clamping once: 3 + 1
    // clamps to 10, and the text 10 then reads as 5.
    QTest::newRow("reversed bounds")
        << 10 << 5 << 1 << u"3"_s << int(Qt::Key_Up) << none << u"10"_s << 5;
}

void TestDKNumEdit::arrowKeys()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, increment);
    QFETCH(QString, initial);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    edit->setMinValue(min);
    edit->setMaxValue(max);
    edit->setIncrement(increment);
    // The text goes in after the bounds, since writing a bound rewrites the text: "5" would
    // already be "100" when the key arrives.
    edit->setText(initial);
    QTest::keyClick(edit, Qt::Key(key), modifiers);
    QTEST(edit->text(), "text");
    QTEST(edit->Value(), "value");
    // Arrow keys stay silent, even when the step is cut off at a bound.
    QCOMPARE(beeps, 0);
}

void TestDKNumEdit::focusArrival_data()
{
    QTest::addColumn<bool>("autoSelect");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<bool>("selectsAll");

    QTest::newRow("Tab") << true << false << true;
    // A click enters the field as well, but leaves the text unselected although AutoSelect is on.
    QTest::newRow("left click") << true << true << false;
    QTest::newRow("Tab without AutoSelect") << false << false << false;
}

void TestDKNumEdit::focusArrival()
{
    QFETCH(bool, autoSelect);
    QFETCH(bool, byClick);

    edit->setAutoSelect(autoSelect);
    edit->setValue(1234);
    showAndActivate();
    // The focus starts elsewhere and the spy is created afterwards, so the count covers just the
    // arrival under test.
    other->setFocus();
    QSignalSpy entered(edit, &TDKNumEdit::Enter);
    if (byClick)
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    else
        QTest::keyClick(other, Qt::Key_Tab);

    QVERIFY(edit->hasFocus());
    QCOMPARE(entered.count(), 1);
    QTEST(edit->selectedText() == u"1234"_s, "selectsAll");
}

// A form that is shown gives its first field the focus with its activation: that is an entry
// (AutoSelect, Enter), so typing replaces the value rather than appending to it. Coming back
// to the window that already had the field focused is none; showing the form again is.
void TestDKNumEdit::focusGivenAsTheFormShows()
{
    QWidget form;
    // Created first, so it is the widget that receives the focus when the form is activated.
    auto *first = new TDKNumEdit(&form);
    new QLineEdit(&form);
    first->setValue(250);
    QSignalSpy entered(first, &TDKNumEdit::Enter);
    // Serves for the first showing and for coming back, as show() does nothing on a window already
    // visible.
    auto activate = [](QWidget *w) {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };

    QVERIFY(activate(&form));
    QVERIFY(first->hasFocus());
    QCOMPARE(first->selectedText(), u"250"_s);
    QCOMPARE(entered.count(), 1);
    // The selected "250" is replaced by the key; without the selection the 3 would be added to it.
    QTest::keyClick(first, Qt::Key_3);
    QCOMPARE(first->text(), u"3"_s);

    // Away to another window and back: the caret stays where the user left it.
    first->setText(u"250"_s);
    // A caret in mid-text with nothing selected is a state that a second entry would visibly
    // destroy.
    first->setCursorPosition(1);
    QVERIFY(activate(window.get()));
    QVERIFY(activate(&form));
    QVERIFY(first->hasFocus());
    QVERIFY(!first->hasSelectedText());
    QCOMPARE(entered.count(), 1);

    // Closed and shown again: entered afresh.
    form.hide();
    QVERIFY(activate(window.get()));
    QVERIFY(activate(&form));
    QCOMPARE(first->selectedText(), u"250"_s);
    // The switch between windows is the same as before; the hide alone makes the count rise from 1
    // to 2.
    QCOMPARE(entered.count(), 2);
}

void TestDKNumEdit::exitSeesTheNormalisedValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");

    QTest::newRow("below the range") << u"5"_s << 100;
    QTest::newRow("above the range") << u"5000"_s << 1000;
    QTest::newRow("not a number") << u"-"_s << 100;
    // The number is within the range, but the text must still be rewritten, from "0640" to "640".
    QTest::newRow("within, with leading zeros") << u"0640"_s << 640;
}

void TestDKNumEdit::exitSeesTheNormalisedValue()
{
    QFETCH(QString, typed);
    QFETCH(int, value);

    edit->setMinValue(100);
    edit->setMaxValue(1000);
    showAndActivate();
    // Entering by Tab selects the "100" left by the minimum, so the typed keys replace it.
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed); // not rewritten while typing

    // No row expects 0, so the comparison also fails if Exit never arrives.
    int valueOnExit = 0;
    QString textOnExit;
    // Value and text are recorded inside the handler, which proves that they are normalised before
    // Exit is sent and not just afterwards.
    connect(edit, &TDKNumEdit::Exit, this, [&] {
        valueOnExit = edit->Value();
        textOnExit = edit->text();
    });
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(valueOnExit, value);
    QCOMPARE(textOnExit, QString::number(value));
}

QTEST_MAIN(TestDKNumEdit)
#include "tst_dknumedit.moc"
