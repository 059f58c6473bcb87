// The numeric field's drag handle and arrow pair: layout, glyphs, dragging, clicking, repeating,
// and the keyboard focus they leave alone.
#include "UnitTDKNumEdit.h"
#include "dragbutton.h"
#include "rspinbutton.h"

#include <QContextMenuEvent>
#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The field's children sit inside its 2-pixel frame; the layout is stated in client
// coordinates, from that frame's inner corner.
QRect clientGeometry(const QWidget *child)
{
    return child->geometry().translated(-2, -2);
}

// The interval of `button`'s one running timer (its repeat schedule), 0 when none runs.
int repeatInterval(QObject *button)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(button);
    return timers.isEmpty() ? 0 : timers.size() == 1 ? timers.first().interval : -1;
}

// Delivers the tick of `button`'s repeat timer, as the event loop would when it falls due.
void tick(QObject *button)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(button);
    QCOMPARE(timers.size(), 1);
    QTimerEvent event(timers.first().timerId);
    QCoreApplication::sendEvent(button, &event);
}

const QString DragMark = u"\u25C6"_s;
const QString IdleMark = u"\u25C7"_s;

// Opens the drag handler to a field that no mouse event can reach (a disabled one), and the
// caret's place to the layout check.
class ProbeNumEdit : public TDKNumEdit
{
public:
    using QLineEdit::cursorRect;
    using TDKNumEdit::DragHandleMouseUp;
    using TDKNumEdit::TDKNumEdit;
};

} // namespace

class TestDKNumEditButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creation();
    void glyphs();
    void layoutOnResize();
    void buttonWidthKeepsTheRightEdge();
    void drag_data();
    void drag();
    void dragFollowsTheBoundBack();
    void readOnlyHandleOnlyNormalisesOnRelease();
    void releaseOnADisabledField();
    void anyButtonDrags_data();
    void anyButtonDrags();
    void handleOpensNoContextMenu();
    void pressWithoutReleaseEndsTheDrag_data();
    void pressWithoutReleaseEndsTheDrag();
    void dragGoesOnWhileTheButtonIsHeld();
    void marksShowOnADarkFace();
    void arrowsStepByOne();
    void releaseOffAnArrowAddsNothing();
    void holdingAnArrowRepeats();
    void onlyTheLeftButtonRepeats();
    void repeatsEndWithoutRelease_data();
    void repeatsEndWithoutRelease();
    void buttonsLeaveTheFocusAlone();

private:
    void pressHandle(Qt::KeyboardModifiers modifiers = {});
    void moveHandle(QPoint pos, Qt::KeyboardModifiers modifiers = {});
    void releaseHandle(QPoint pos);
    void sendMoveWithNoButton(QPoint pos);

    std::unique_ptr<QWidget> window;
    ProbeNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    TDragButton *handle = nullptr;
    TRSpinButton *spin = nullptr;
    const QPoint handleStart{5, 8};
};

void TestDKNumEditButtons::init()
{
    window = std::make_unique<QWidget>();
    window->resize(200, 100);
    other = new QLineEdit(window.get());
    other->setGeometry(10, 10, 100, 22);
    edit = new ProbeNumEdit(window.get());
    edit->setGeometry(10, 50, 56, 20);
    edit->setButtonWidth(10);
    handle = edit->findChild<TDragButton *>();
    spin = edit->findChild<TRSpinButton *>();
    QVERIFY(handle && spin);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestDKNumEditButtons::cleanup()
{
    window.reset();
}

void TestDKNumEditButtons::pressHandle(Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(handle, Qt::LeftButton, modifiers, handleStart);
}

void TestDKNumEditButtons::moveHandle(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseEvent(QTest::MouseMove, handle, Qt::NoButton, modifiers, pos);
}

void TestDKNumEditButtons::releaseHandle(QPoint pos)
{
    QTest::mouseRelease(handle, Qt::LeftButton, {}, pos);
}

// A move as the window system sends it once every button is up, whatever QTest remembers.
void TestDKNumEditButtons::sendMoveWithNoButton(QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(handle->mapToGlobal(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
}

void TestDKNumEditButtons::creation()
{
    TDKNumEdit fresh;
    auto *freshHandle = fresh.findChild<TDragButton *>();
    auto *freshSpin = fresh.findChild<TRSpinButton *>();
    QVERIFY(freshHandle && freshSpin);
    QCOMPARE(freshHandle->width(), fresh.height() - 8);
    QCOMPARE(freshHandle->CaptionPointSize(), freshHandle->width() / 6 * 2 + 1);
    QCOMPARE(freshHandle->Caption(), IdleMark);
    QCOMPARE(freshHandle->CaptionColor(), QColor(Qt::black));
    QCOMPARE(freshSpin->width(), TRSpinButton::MinimumWidth); // asked for 10
    QCOMPARE(fresh.ButtonColor(), fresh.palette().color(QPalette::Button));
    QCOMPARE(freshHandle->focusPolicy(), Qt::NoFocus);
    QCOMPARE(freshSpin->UpButton()->focusPolicy(), Qt::NoFocus);

    fresh.setButtonColor(QColor(10, 20, 30));
    QCOMPARE(fresh.ButtonColor(), QColor(10, 20, 30));
    QCOMPARE(freshHandle->palette().color(freshHandle->backgroundRole()), QColor(10, 20, 30));
}

void TestDKNumEditButtons::glyphs()
{
    const QImage up = spin->UpButton()->Glyph().toImage();
    const QImage down = spin->DownButton()->Glyph().toImage();
    QCOMPARE(up.size(), QSize(9, 8));
    QCOMPARE(down.size(), QSize(9, 7));

    // Black where the triangle is, white turned transparent everywhere else.
    auto opaqueBlack = [](const QImage &image, int x, int y) {
        return image.pixel(x, y) == qRgba(0, 0, 0, 255);
    };
    auto transparent = [](const QImage &image, int x, int y) {
        return qAlpha(image.pixel(x, y)) == 0;
    };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool inUp = y <= 4 && std::abs(x - 4) <= y;
            QVERIFY2(inUp ? opaqueBlack(up, x, y) : transparent(up, x, y),
                     qPrintable(u"CU_UP at %1,%2"_s.arg(x).arg(y)));
            if (y < 7) {
                const bool inDown = y <= 4 && std::abs(x - 4) <= 4 - y;
                QVERIFY2(inDown ? opaqueBlack(down, x, y) : transparent(down, x, y),
                         qPrintable(u"CU_DN at %1,%2"_s.arg(x).arg(y)));
            }
        }
    }
}

void TestDKNumEditButtons::layoutOnResize()
{
    // 56 x 20 with its frame: client area 52 x 16.
    QCOMPARE(clientGeometry(spin), QRect(37, 0, 15, 16));
    QCOMPARE(clientGeometry(handle), QRect(27, 0, 10, 16));
    QCOMPARE(edit->EditRect(), QRect(0, 0, 25, 17));

    // The upper arrow takes the top half, the lower one the rest and one pixel more.
    QCOMPARE(spin->UpButton()->geometry(), QRect(0, 0, 15, 8));
    QCOMPARE(spin->DownButton()->geometry(), QRect(0, 7, 15, 9));

    // However long the text, the caret stays within the client's left 25 pixels (QLineEdit
    // scrolls the text as it paints).
    edit->setText(u"1234567890123456789"_s);
    edit->setCursorPosition(edit->text().size());
    edit->repaint();
    QVERIFY(edit->cursorRect().center().x() <= 2 + 25);
    edit->setCursorPosition(0);
    edit->repaint();
    QVERIFY(edit->cursorRect().center().x() >= 2);

    edit->resize(80, 30);
    QTRY_COMPARE(clientGeometry(spin), QRect(61, 0, 15, 26));
    QCOMPARE(clientGeometry(handle), QRect(51, 0, 10, 26));
    QCOMPARE(edit->EditRect(), QRect(0, 0, 49, 27));
}

void TestDKNumEditButtons::buttonWidthKeepsTheRightEdge()
{
    edit->setButtonWidth(17);
    edit->resize(86, 20); // lays the handle out at client left 86 - 17 - 15 - 4 = 50
    QTRY_COMPARE(clientGeometry(handle), QRect(50, 0, 17, 16));
    QCOMPARE(handle->CaptionPointSize(), 5);

    edit->setButtonWidth(10);
    QCOMPARE(edit->ButtonWidth(), 10);
    QCOMPARE(clientGeometry(handle), QRect(57, 0, 10, 16));
    QCOMPARE(handle->CaptionPointSize(), 3);
    QCOMPARE(handle->font().pointSize(), 3);
}

void TestDKNumEditButtons::drag_data()
{
    QTest::addColumn<int>("increStep");
    QTest::addColumn<int>("increment");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("move"); // from the starting point; negative y is up
    QTest::addColumn<int>("value");   // the start is 500 in 0..100000

    const Qt::KeyboardModifiers none;
    QTest::newRow("step 4: 3 up is dead") << 4 << 1 << none << QPoint(0, -3) << 500;
    QTest::newRow("step 4: 3 down is dead") << 4 << 1 << none << QPoint(0, 3) << 500;
    QTest::newRow("step 4: 4 up") << 4 << 1 << none << QPoint(0, -4) << 501;
    QTest::newRow("step 4: 7 up") << 4 << 1 << none << QPoint(0, -7) << 501;
    QTest::newRow("step 4: 4 down") << 4 << 1 << none << QPoint(0, 4) << 499;
    QTest::newRow("step 4: 7 down") << 4 << 1 << none << QPoint(0, 7) << 499;
    QTest::newRow("2 up") << 1 << 1 << none << QPoint(0, -2) << 502;
    QTest::newRow("2 up with Shift") << 1 << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                     << QPoint(0, -2) << 520;
    QTest::newRow("2 up with Alt") << 1 << 1 << Qt::KeyboardModifiers(Qt::AltModifier)
                                   << QPoint(0, -2) << 700;
    QTest::newRow("2 up with Shift and Alt")
        << 1 << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)
        << QPoint(0, -2) << 2500;
    QTest::newRow("2 up with Ctrl") << 1 << 1 << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << QPoint(0, -2) << 502;
    QTest::newRow("increment 4: 10 up") << 1 << 4 << none << QPoint(0, -10) << 540;
    QTest::newRow("sideways only") << 1 << 1 << none << QPoint(30, 0) << 500;
    QTest::newRow("clamped at the bottom") << 1 << 1 << Qt::KeyboardModifiers(Qt::AltModifier)
                                           << QPoint(0, 6) << 0;
    QTest::newRow("clamped at the top")
        << 1 << 1000 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)
        << QPoint(0, -1) << 100000;
}

void TestDKNumEditButtons::drag()
{
    QFETCH(int, increStep);
    QFETCH(int, increment);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, move);
    QFETCH(int, value);

    edit->setMinValue(0);
    edit->setMaxValue(100000);
    edit->setIncreStep(increStep);
    edit->setIncrement(increment);
    edit->setValue(500);

    pressHandle();
    QCOMPARE(handle->Caption(), DragMark);
    QCOMPARE(handle->CaptionColor(), QColor(Qt::red));
    moveHandle(handleStart + move, modifiers);
    QCOMPARE(edit->Value(), value);
    QCOMPARE(edit->text(), QString::number(value));

    releaseHandle(handleStart + move);
    QCOMPARE(edit->Value(), value);
    QCOMPARE(handle->Caption(), IdleMark);
    QCOMPARE(handle->CaptionColor(), QColor(Qt::black));
}

void TestDKNumEditButtons::dragFollowsTheBoundBack()
{
    edit->setMinValue(0);
    edit->setMaxValue(10);
    edit->setText(u"8"_s);
    pressHandle();
    QCOMPARE(edit->Value(), 8);

    moveHandle(handleStart + QPoint(0, -5));
    QCOMPARE(edit->text(), u"10"_s);
    moveHandle(handleStart + QPoint(0, -40)); // far outside the handle, above the field
    QCOMPARE(edit->text(), u"10"_s);
    moveHandle(handleStart + QPoint(0, -1)); // back below where the bound was reached
    QCOMPARE(edit->text(), u"9"_s);
    moveHandle(handleStart);
    QCOMPARE(edit->Value(), 8);
    moveHandle(handleStart + QPoint(0, 100));
    QCOMPARE(edit->Value(), 0);

    releaseHandle(handleStart + QPoint(0, 100));
    QCOMPARE(edit->Value(), 0);
    moveHandle(handleStart + QPoint(0, -5)); // a drag ends with the release
    QCOMPARE(edit->Value(), 0);
}

void TestDKNumEditButtons::readOnlyHandleOnlyNormalisesOnRelease()
{
    edit->setMinValue(100);
    edit->setMaxValue(1000);
    edit->setText(u"5"_s);
    edit->setReadOnly(true);

    pressHandle();
    QCOMPARE(handle->Caption(), IdleMark);
    QCOMPARE(edit->text(), u"5"_s);
    moveHandle(handleStart + QPoint(0, -20));
    QCOMPARE(edit->text(), u"5"_s);
    releaseHandle(handleStart + QPoint(0, -20));
    QCOMPARE(edit->text(), u"100"_s);
    QCOMPARE(handle->Caption(), IdleMark);

    // The arrows still step a read-only field.
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(edit->Value(), 101);
}

void TestDKNumEditButtons::releaseOnADisabledField()
{
    edit->setMinValue(100);
    edit->setMaxValue(1000);
    pressHandle();
    QCOMPARE(handle->Caption(), DragMark);
    edit->setText(u"5000"_s);
    edit->setEnabled(false);
    edit->DragHandleMouseUp(handle, Qt::LeftButton, {}, handleStart.x(), handleStart.y());
    QCOMPARE(edit->text(), u"1000"_s);
    QCOMPARE(handle->Caption(), IdleMark);
    QCOMPARE(handle->CaptionColor(), QColor(Qt::black));
}

void TestDKNumEditButtons::anyButtonDrags_data()
{
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void TestDKNumEditButtons::anyButtonDrags()
{
    QFETCH(Qt::MouseButton, button);
    edit->setValue(500);

    QTest::mousePress(handle, button, {}, handleStart);
    QCOMPARE(handle->Caption(), DragMark);
    moveHandle(handleStart + QPoint(0, -3));
    QCOMPARE(edit->Value(), 503);
    QTest::mouseRelease(handle, button, {}, handleStart + QPoint(0, -3));
    QCOMPARE(handle->Caption(), IdleMark);
    moveHandle(handleStart + QPoint(0, -10));
    QCOMPARE(edit->Value(), 503);
}

// Qt sends the context-menu request with a right press (X11) or release; neither the handle
// nor the field behind it may open a menu, which would take the release and leave the drag
// running.
void TestDKNumEditButtons::handleOpensNoContextMenu()
{
    int requestsReachingTheField = 0;
    struct MenuCatcher : QObject
    {
        int *count;
        explicit MenuCatcher(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::ContextMenu)
                return false;
            ++*count;
            return true; // never let the field's menu run its own event loop here
        }
    } catcher(&requestsReachingTheField);
    edit->installEventFilter(&catcher);

    QContextMenuEvent request(QContextMenuEvent::Mouse, handleStart,
                              handle->mapToGlobal(handleStart));
    QApplication::sendEvent(handle, &request);
    QCOMPARE(requestsReachingTheField, 0);
    QVERIFY(!QApplication::activePopupWidget());
    edit->removeEventFilter(&catcher);
}

void TestDKNumEditButtons::pressWithoutReleaseEndsTheDrag_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("a move with no button held") << u"move"_s;
    QTest::newRow("the field hidden") << u"hide"_s;
}

// A release that never reaches the handle ends the drag all the same: moving the pointer over
// the handle afterwards, no button held, changes nothing.
void TestDKNumEditButtons::pressWithoutReleaseEndsTheDrag()
{
    QFETCH(QString, ending);
    edit->setMinValue(0);
    edit->setMaxValue(1000);
    edit->setValue(500);

    QTest::mousePress(handle, Qt::RightButton, {}, handleStart);
    moveHandle(handleStart + QPoint(0, -2));
    QCOMPARE(edit->Value(), 502);

    if (ending == u"move")
        sendMoveWithNoButton(handleStart + QPoint(0, -20));
    else
        edit->hide();
    QCOMPARE(handle->Caption(), IdleMark);
    QCOMPARE(handle->CaptionColor(), QColor(Qt::black));
    sendMoveWithNoButton(handleStart + QPoint(0, -30));
    QCOMPARE(edit->Value(), 502);
    QCOMPARE(edit->text(), u"502"_s);

    // QTest still holds the right button: let it go for the tests that follow.
    QTest::mouseRelease(other, Qt::RightButton);
}

// Another window activated, or the grab taken, while the button is held: the drag goes on with
// the moves that still come, and only the release on the handle ends it.
void TestDKNumEditButtons::dragGoesOnWhileTheButtonIsHeld()
{
    edit->setMinValue(0);
    edit->setMaxValue(1000);
    edit->setValue(500);

    QTest::mousePress(handle, Qt::LeftButton, {}, handleStart);
    moveHandle(handleStart + QPoint(0, -2));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(handle, &ungrab);
    QVERIFY(handle->Caption() != IdleMark);
    moveHandle(handleStart + QPoint(0, -10));
    QCOMPARE(edit->Value(), 510);
    releaseHandle(handleStart + QPoint(0, -10));
    QCOMPARE(handle->Caption(), IdleMark);
    sendMoveWithNoButton(handleStart + QPoint(0, -30));
    QCOMPARE(edit->Value(), 510);
}

// On a dark palette's button face the arrows and the idle mark are drawn light, the same shapes;
// on the usual light face they stay black.
void TestDKNumEditButtons::marksShowOnADarkFace()
{
    // Inside the bevel: the lightest and the darkest pixel.
    const auto inks = [](QWidget *button) {
        const QImage image = button->grab().toImage();
        int lightest = 0, darkest = 255;
        for (int y = 3; y < image.height() - 3; ++y) {
            for (int x = 3; x < image.width() - 3; ++x) {
                const int lightness = QColor(image.pixel(x, y)).lightness();
                lightest = std::max(lightest, lightness);
                darkest = std::min(darkest, lightness);
            }
        }
        return std::pair{lightest, darkest};
    };
    // A handle large enough for its mark to be drawn solid, in the idle mark's colour.
    TDragButton mark(window.get());
    mark.resize(40, 40);
    mark.setCaption(IdleMark);
    mark.setCaptionColor(Qt::black);
    mark.setCaptionPointSize(24);
    const QList<QWidget *> buttons{spin->UpButton(), &mark};
    for (QWidget *button : buttons)
        QVERIFY2(inks(button).second < 60, button->metaObject()->className());
    QPalette dark = window->palette();
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    window->setPalette(dark);
    for (QWidget *button : buttons)
        QVERIFY2(inks(button).first > 200, button->metaObject()->className());
}

void TestDKNumEditButtons::arrowsStepByOne()
{
    edit->setMinValue(0);
    edit->setMaxValue(10);
    edit->setIncrement(4);
    edit->setValue(9);
    edit->setText(u"3"_s); // the arrows start from Value (3), not from a typed text
    QSignalSpy changes(edit, &TDKNumEdit::Change);

    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(edit->text(), u"4"_s);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(edit->Value(), 5);
    QCOMPARE(changes.count(), 2);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(edit->Value(), 4);

    edit->setValue(10);
    changes.clear();
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(edit->Value(), 10);
    QCOMPARE(changes.count(), 0);
}

void TestDKNumEditButtons::releaseOffAnArrowAddsNothing()
{
    edit->setValue(7);
    TArrowButton *up = spin->UpButton();
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 4));
    QTest::mouseMove(up, QPoint(5, 40));
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(5, 40));
    QCOMPARE(edit->Value(), 7);
}

// The repeat schedule, clock-free: the arrow's timer as the event dispatcher holds it, its
// ticks delivered here. Held 0.65 s, off 0.3 s, back 0.25 s: the ticks at 400, 500 and 600 ms
// click, those at 700, 800 and 900 ms (off the button) do not, those at 1000 and 1100 ms do,
// and the release over the button adds one: +6. The schedule is not restarted by coming back.
void TestDKNumEditButtons::holdingAnArrowRepeats()
{
    TArrowButton *up = spin->UpButton();
    edit->setValue(0);
    const QPoint over(5, 4);
    const QPoint off(5, 40);

    QTest::mousePress(up, Qt::LeftButton, {}, over);
    QCOMPARE(repeatInterval(up), TRSpinButton::RepeatDelay);
    QCOMPARE(edit->Value(), 0);
    tick(up); // 400 ms
    QCOMPARE(edit->Value(), 1);
    QCOMPARE(repeatInterval(up), TRSpinButton::RepeatInterval);
    tick(up); // 500
    tick(up); // 600
    QTest::mouseMove(up, off);
    tick(up); // 700
    tick(up); // 800
    tick(up); // 900
    QCOMPARE(edit->Value(), 3);
    QTest::mouseMove(up, over);
    QCOMPARE(repeatInterval(up), TRSpinButton::RepeatInterval);
    tick(up); // 1000
    tick(up); // 1100
    QCOMPARE(edit->Value(), 5);
    QTest::mouseRelease(up, Qt::LeftButton, {}, over);
    QCOMPARE(edit->Value(), 6);
    QCOMPARE(repeatInterval(up), 0);
}

void TestDKNumEditButtons::onlyTheLeftButtonRepeats()
{
    TArrowButton *down = spin->DownButton();
    QTest::mousePress(down, Qt::RightButton, {}, QPoint(5, 4));
    QCOMPARE(repeatInterval(down), 0);
    QTest::mouseRelease(down, Qt::RightButton, {}, QPoint(5, 4));
}

void TestDKNumEditButtons::repeatsEndWithoutRelease_data()
{
    QTest::addColumn<QString>("ending");

    QTest::newRow("the grab taken away") << u"ungrab"_s;
    QTest::newRow("the window deactivated") << u"deactivate"_s;
    QTest::newRow("the field hidden") << u"hide"_s;
    QTest::newRow("the field disabled") << u"disable"_s;
}

// A held arrow whose release never comes stops repeating rather than stepping on forever.
void TestDKNumEditButtons::repeatsEndWithoutRelease()
{
    QFETCH(QString, ending);
    TArrowButton *up = spin->UpButton();
    edit->setValue(0);
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 4));
    tick(up);
    QCOMPARE(edit->Value(), 1);

    if (ending == u"ungrab") {
        QEvent ungrab(QEvent::UngrabMouse);
        QApplication::sendEvent(up, &ungrab);
    } else if (ending == u"deactivate") {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(window.get(), &deactivate);
    } else if (ending == u"hide") {
        edit->hide();
    } else {
        edit->setEnabled(false);
    }
    QCOMPARE(repeatInterval(up), 0);
    QCOMPARE(edit->Value(), 1);

    // QTest still holds the left button: let it go for the tests that follow.
    QTest::mouseRelease(other, Qt::LeftButton);
}

void TestDKNumEditButtons::buttonsLeaveTheFocusAlone()
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    other->setFocus();
    QTest::mouseClick(handle, Qt::LeftButton, {}, handleStart);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), other);

    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 10));
    QCOMPARE(QApplication::focusWidget(), edit);
}

QTEST_MAIN(TestDKNumEditButtons)
#include "tst_dknumedit_buttons.moc"
