// What Qt tells about the tray icon, as the mouse messages the memo window handles: on the
// icon's own window (X11) only a release is a click, and the activations of a host that
// decides for itself (StatusNotifierItem, Windows) stand for the release.
#include "traymessages.h"

#include <QTest>

using namespace TrayMessages;

// Checks two conversions to mouse messages, FromMouseEvent and FromActivation, against tables of
// expected results. Each test slot runs once per row of the table built by the slot with the same
// name plus "_data", so a new case needs only a new row. The rows share no state and can run in
// any order.
class TrayMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the table by this name: renaming one slot of a pair without the other leaves
    // the test without its rows.
    void fromMouseEvent_data();
    void fromMouseEvent();
    void fromActivation_data();
    void fromActivation();
};

void TrayMessagesTest::fromMouseEvent_data()
{
    // Column names and types must match the QFETCH calls in the test, and every row must fill the
    // columns in this order.
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("message");

    QTest::newRow("left press") << QEvent::MouseButtonPress << Qt::LeftButton << WM_LBUTTONDOWN;
    QTest::newRow("left release") << QEvent::MouseButtonRelease << Qt::LeftButton
                                  << WM_LBUTTONUP;
    QTest::newRow("left double click") << QEvent::MouseButtonDblClick << Qt::LeftButton
                                       << WM_LBUTTONDBLCLK;
    QTest::newRow("right press") << QEvent::MouseButtonPress << Qt::RightButton
                                 << WM_RBUTTONDOWN;
    QTest::newRow("right release") << QEvent::MouseButtonRelease << Qt::RightButton
                                   << WM_RBUTTONUP;
    QTest::newRow("right double click") << QEvent::MouseButtonDblClick << Qt::RightButton
                                        << WM_RBUTTONDBLCLK;
    QTest::newRow("middle press") << QEvent::MouseButtonPress << Qt::MiddleButton
                                  << WM_MBUTTONDOWN;
    QTest::newRow("middle release") << QEvent::MouseButtonRelease << Qt::MiddleButton
                                    << WM_MBUTTONUP;
    QTest::newRow("middle double click") << QEvent::MouseButtonDblClick << Qt::MiddleButton
                                         << WM_MBUTTONDBLCLK;
    // Qt reports no button for a move, even while one is held down, so the event type alone has to
    // decide.
    QTest::newRow("move") << QEvent::MouseMove << Qt::NoButton << WM_MOUSEMOVE;
    // Zero is the expected result for input that has no message: here the type is a known one but
    // the button is not.
    QTest::newRow("back button press") << QEvent::MouseButtonPress << Qt::BackButton << 0;
    QTest::newRow("back button release") << QEvent::MouseButtonRelease << Qt::BackButton << 0;
    QTest::newRow("enter") << QEvent::Enter << Qt::NoButton << 0;
}

void TrayMessagesTest::fromMouseEvent()
{
    QFETCH(QEvent::Type, type);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, message);
    QCOMPARE(FromMouseEvent(type, button), message);
}

void TrayMessagesTest::fromActivation_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("message");

    QTest::newRow("trigger") << QSystemTrayIcon::Trigger << WM_LBUTTONUP;
    QTest::newRow("context") << QSystemTrayIcon::Context << WM_RBUTTONUP;
    // An activation reason carries no button; a double click is expected as the left button's.
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << WM_LBUTTONDBLCLK;
    // Expects the press, whereas the trigger and context rows expect a release.
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << WM_MBUTTONDOWN;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 0;
}

void TrayMessagesTest::fromActivation()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, message);
    QCOMPARE(FromActivation(reason), message);
}

// Creates no application object, which suffices while the tests pass only enum values; a case with
// a real tray icon would need one.
QTEST_APPLESS_MAIN(TrayMessagesTest)

#include "tst_traymessages.moc"
