// The tray's side of the memo window on the offscreen platform (800 x 800, no notification
// area): what each tray message does to the window and the menu, the icon record, and the
// menu's items and buttons.
//
// The window keeps its files in the program's folder, which this test moves into a fresh
// temporary folder (HomeSandbox).
#include "../support/cfgcontrols.h"
#include "../support/homesandbox.h"

#include "UnitTDKNumEdit.h"
#include "application.h"
#include "cfg.h"
#include "main.h"
#include "notifyicon.h"
#include "traymessages.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace TrayMessages;

namespace {

// Counts the times a window is raised (QWidget::raise() sends it a ZOrderChange) and
// activated.
class FrontCounter : public QObject
{
public:
    int raises = 0;
    int activations = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raises;
        else if (event->type() == QEvent::WindowActivate)
            ++activations;
        return false;
    }
};

// The offscreen platform can neither restack windows nor grab the keyboard for a menu, and
// says so each time; Qt still sends the events that the counters see.
QtMessageHandler testLogHandler = nullptr;
void dropOffscreenWarnings(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    if (message != "This plugin does not support raise()"_L1
        && message != "This plugin does not support grabbing the keyboard"_L1)
        testLogHandler(type, context, message);
}

} // namespace

class TrayIconmsgTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void messages_data();
    void messages();
    void windowDispatchesOnlyTrayMessages();
    void iconRecord();
    void menuItems();
    void onlyTheLeftButtonChooses();
    void settingsItemFillsAndShowsTheDialog();
    void exitItemEndsTheEventLoop();

private:
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<QWidget> other;
    FrontCounter formFront;
    FrontCounter dialogFront;
};

void TrayIconmsgTest::initTestCase()
{
    testLogHandler = qInstallMessageHandler(dropOffscreenWarnings);
    form = std::make_unique<TMainForm>();
    CFGForm = new TCFGForm;
    form->show();
    CFGForm->show();
    // Another window that has the keyboard before each message.
    other = std::make_unique<QWidget>();
    other->setGeometry(20, 20, 100, 100);
    other->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->installEventFilter(&formFront);
    CFGForm->installEventFilter(&dialogFront);
}

void TrayIconmsgTest::cleanupTestCase()
{
    delete CFGForm;
    form.reset();
}

void TrayIconmsgTest::init()
{
    other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), other.get());
    formFront.raises = formFront.activations = 0;
    dialogFront.raises = dialogFront.activations = 0;
}

void TrayIconmsgTest::cleanup()
{
    form->Menu->hide();
}

void TrayIconmsgTest::messages_data()
{
    QTest::addColumn<int>("lParam");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<bool>("opensMenu");

    QTest::newRow("left release") << WM_LBUTTONUP << true << false;
    QTest::newRow("right release") << WM_RBUTTONUP << true << true;
    QTest::newRow("mouse move") << WM_MOUSEMOVE << false << false;
    QTest::newRow("left press") << WM_LBUTTONDOWN << false << false;
    QTest::newRow("left double click") << WM_LBUTTONDBLCLK << false << false;
    QTest::newRow("right press") << WM_RBUTTONDOWN << false << false;
    QTest::newRow("right double click") << WM_RBUTTONDBLCLK << false << false;
    QTest::newRow("middle press") << WM_MBUTTONDOWN << false << false;
    QTest::newRow("middle release") << WM_MBUTTONUP << false << false;
    QTest::newRow("middle double click") << WM_MBUTTONDBLCLK << false << false;
    QTest::newRow("zero") << 0 << false << false;
    QTest::newRow("left release with a high word") << (0x10000 | WM_LBUTTONUP) << false << false;
    QTest::newRow("right release with a high word") << (0x10000 | WM_RBUTTONUP) << false
                                                    << false;
    QTest::newRow("negative") << -WM_RBUTTONUP << false << false;
}

void TrayIconmsgTest::messages()
{
    QFETCH(int, lParam);
    QFETCH(bool, raises);
    QFETCH(bool, opensMenu);
    const QPoint cursor(310, 420);
    QCursor::setPos(cursor);
    const QRect geometry = form->geometry();

    form->TrayIconmsg(lParam);

    QCOMPARE(formFront.raises, raises ? 1 : 0);
    QCOMPARE(form->Menu->isVisible(), opensMenu);
    if (opensMenu) {
        QCOMPARE(form->Menu->pos(), cursor);
        // Qt holds back the activation while its popup is open.
        form->Menu->hide();
    }
    if (raises)
        QTRY_COMPARE(formFront.activations, 1);
    QCoreApplication::processEvents();
    QCOMPARE(formFront.activations, raises ? 1 : 0);
    // The window is only ever brought to the front, and the dialog never.
    QVERIFY(form->isVisible());
    QCOMPARE(form->geometry(), geometry);
    QCOMPARE(dialogFront.raises, 0);
    QCOMPARE(dialogFront.activations, 0);
    QVERIFY(CFGForm->isVisible());
}

void TrayIconmsgTest::windowDispatchesOnlyTrayMessages()
{
    QCoreApplication::postEvent(form.get(), new WindowMessageEvent(WM_TRAYICON + 1, 1,
                                                                   WM_LBUTTONUP));
    QCoreApplication::processEvents();
    QCOMPARE(formFront.raises, 0);

    QCoreApplication::postEvent(form.get(), new WindowMessageEvent(WM_TRAYICON, 1,
                                                                   WM_RBUTTONUP));
    QCoreApplication::processEvents();
    QCOMPARE(formFront.raises, 1);
    QVERIFY(form->Menu->isVisible());
}

void TrayIconmsgTest::iconRecord()
{
    QCOMPARE(TrayIconData.cbSize, 88u);
    QCOMPARE(TrayIconData.hWnd, form.get());
    QCOMPARE(TrayIconData.uID, 1u);
    QCOMPARE(TrayIconData.uFlags, 7u);
    QCOMPARE(TrayIconData.uCallbackMessage, 1124u);
    QCOMPARE(QByteArray(TrayIconData.szTip.data(), 64),
             "Velmora Ver.1.01"_ba + QByteArray(64 - 16, '\0'));
    // The window's own icon: of its two 16 x 16 images, the one with 256 colours, whose paper
    // is pale yellow (the 16-colour one has white paper).
    QCOMPARE(TrayIconData.hIcon.cacheKey(), form->windowIcon().cacheKey());
    QVERIFY(form->windowIcon().availableSizes().contains(QSize(16, 16)));
    const QImage image = form->windowIcon().pixmap(QSize(16, 16), 1.0).toImage();
    QCOMPARE(image.pixelColor(3, 7), QColor(0xFF, 0xF4, 0xA8));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    // No notification area here: the program runs on without an icon.
    QVERIFY(!form->findChild<QSystemTrayIcon *>());
}

void TrayIconmsgTest::menuItems()
{
    const QList<QAction *> items = form->Menu->actions();
    QCOMPARE(items, (QList<QAction *>{form->N1, form->N2, form->Exit1}));
    QCOMPARE(form->N1->text(), u"設定(&C)"_s);
    QVERIFY(form->N2->isSeparator());
    QCOMPARE(form->Exit1->text(), u"終了(&E)"_s);
    // The memo keeps the text control's own context menu.
    QCOMPARE(form->Memo->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TrayIconmsgTest::onlyTheLeftButtonChooses()
{
    QSignalSpy settings(form->N1, &QAction::triggered);
    QSignalSpy exit(form->Exit1, &QAction::triggered);
    QCursor::setPos(200, 200);
    form->TrayIconmsg(WM_RBUTTONUP);
    QMenu *menu = form->Menu;
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(menu, button, {}, menu->actionGeometry(form->Exit1).center());
    QCOMPARE(exit.count(), 0);
    QVERIFY(menu->isVisible());

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form->N1).center());
    QCOMPARE(settings.count(), 1);
    QTRY_VERIFY(!menu->isVisible());
}

void TrayIconmsgTest::settingsItemFillsAndShowsTheDialog()
{
    // Also with the memo's settings button hidden and the dialog closed: it is refilled from
    // the window as the settings button does it.
    form->Btn->hide();
    CFGForm->hide();
    CfgControls::field("Edt_W")->setValue(CfgControls::field("Edt_W")->Value() + 1);
    form->N1->trigger();
    QVERIFY(CFGForm->isVisible());
    QCOMPARE(CfgControls::field("Edt_W")->Value(), form->Memo->width());
}

void TrayIconmsgTest::exitItemEndsTheEventLoop()
{
    QTimer::singleShot(0, form->Exit1, &QAction::trigger);
    QTimer failsafe;
    failsafe.setSingleShot(true);
    connect(&failsafe, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    failsafe.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    HomeSandbox::enter();
    TrayIconmsgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trayiconmsg.moc"
