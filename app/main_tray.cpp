// The memo window's tray icon and its menu.
#include "main.h"

#include "application.h"
#include "foreground.h"
#include "notifyicon.h"
#include "traymessages.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The tip as the record takes it: 64 bytes, the text followed by zero bytes.
constexpr char TrayTip[64] = "Velmora Ver." VELMORA_VERSION;

// A popup menu whose items only the left button chooses. Qt lets any button choose an item;
// another button over the menu does nothing here, and outside it every button still closes
// the menu.
class LeftButtonMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (isOtherButtonOverMenu(event))
            event->accept();
        else
            QMenu::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isOtherButtonOverMenu(event))
            event->accept();
        else
            QMenu::mouseReleaseEvent(event);
    }

private:
    bool isOtherButtonOverMenu(const QMouseEvent *event) const
    {
        return event->button() != Qt::LeftButton && rect().contains(event->position().toPoint());
    }
};

// Brings the window to the front and gives it the keyboard, from wherever it is: minimised
// or on another workspace.
void SetForegroundWindow(QWidget *window)
{
    BringToFront(window);
}

} // namespace

QMenu *TMainForm::CreateMenu()
{
    QMenu *menu = new LeftButtonMenu(this);
    N1 = menu->addAction(u"設定(&C)"_s);
    N2 = menu->addSeparator();
    Exit1 = menu->addAction(u"終了(&E)"_s);
    connect(N1, &QAction::triggered, this, &TMainForm::N1Click);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    return menu;
}

void TMainForm::AddTrayIcon()
{
    TrayIconData.cbSize = 88;
    TrayIconData.hWnd = this;
    TrayIconData.uID = 1;
    TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayIconData.uCallbackMessage = WM_TRAYICON;
    TrayIconData.hIcon = windowIcon();
    std::copy(std::begin(TrayTip), std::end(TrayTip), TrayIconData.szTip.begin());
    // A panel that draws tray menus itself shows this one; elsewhere TrayIconmsg opens it.
    TrayIconData.hostMenu = Menu;
    // Without a notification area the program runs on without an icon, and says nothing.
    Shell_NotifyIcon(NIM_ADD, TrayIconData);
}

void TMainForm::RemoveTrayIcon()
{
    Shell_NotifyIcon(NIM_DELETE, TrayIconData);
}

bool TMainForm::event(QEvent *event)
{
    // The tray icon's messages; the window handles no other message of its own.
    if (event->type() == WindowMessageType(WM_TRAYICON)) {
        TrayIconmsg(int(static_cast<WindowMessageEvent *>(event)->lParam));
        return true;
    }
    return QWidget::event(event);
}

void TMainForm::TrayIconmsg(int lParam)
{
    // A box that waits for the user (an error report, the settings dialog) comes forward
    // instead: raising the memo would hide it, and the memo takes no input while it waits.
    if (QWidget *waiting = QApplication::activeModalWidget()) {
        if (lParam == TrayMessages::WM_LBUTTONUP || lParam == TrayMessages::WM_RBUTTONUP)
            SetForegroundWindow(waiting);
        return;
    }
    // Only the releases count: the window is brought to the front, never shown, moved or
    // resized (it is always shown), and the settings dialog is left where it is.
    switch (lParam) {
    case TrayMessages::WM_LBUTTONUP:
        SetForegroundWindow(this);
        break;
    case TrayMessages::WM_RBUTTONUP:
        SetForegroundWindow(this);
        Menu->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void TMainForm::N1Click()
{
    BtnClick();
}

void TMainForm::Exit1Click()
{
    TApplication::Terminate();
}
