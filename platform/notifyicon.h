#pragma once

#include <QEvent>
#include <QIcon>

#include <array>
#include <cstdint>

class QMenu;
class QWidget;

// The record with which the program describes its notification-area icon, field for field as
// the Windows program fills it; Shell_NotifyIcon shows it through QSystemTrayIcon.
struct NotifyIconData
{
    uint32_t cbSize = 0;           // the record's size on Windows; kept as given, not used
    QWidget *hWnd = nullptr;       // the window that receives the icon's messages
    uint32_t uID = 0;              // tells apart the icons of one window
    uint32_t uFlags = 0;           // which of the three fields below count (NIF_*)
    uint32_t uCallbackMessage = 0; // the message number of the icon's mouse messages
    QIcon hIcon;                   // the picture
    std::array<char, 64> szTip{};  // the tip, ANSI text ended by a zero byte
    // Not in the Windows record: the menu that a tray host which draws menus itself (a
    // StatusNotifierItem host) shows for the icon. Null when the window opens its own.
    QMenu *hostMenu = nullptr;
};

constexpr uint32_t NIF_MESSAGE = 1;
constexpr uint32_t NIF_ICON = 2;
constexpr uint32_t NIF_TIP = 4;

enum NotifyIconMessage { NIM_ADD = 0, NIM_DELETE = 2 };

// NIM_ADD shows the icon that data describes, now or as soon as a notification area comes up
// (also again after the panel restarts); NIM_DELETE removes the icon of data.hWnd with
// data.uID. False when nothing was done: no notification area can ever be seen, an icon added
// twice, or none to remove.
//
// With NIF_MESSAGE, each mouse message over the icon (TrayMessages) is posted to hWnd as a
// WindowMessageEvent with wParam = uID and lParam = the mouse message. A click counts when
// its button is released over the icon: on X11, where Qt reports the press, the release is
// read from the icon's own window; elsewhere the host's activation stands for it. Where the
// host draws data.hostMenu itself, its right click and the menu's opening post the left
// release (the window comes to the front), and the window's own menu is never asked for.
bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData &data);

// Shows a notification from the icon of data.hWnd with data.uID, where the desktop has
// notifications (a balloon on X11 trays, the notification service elsewhere). False when
// nothing could be shown.
bool ShowBalloon(const NotifyIconData &data, const QString &title, const QString &text);

// A window message delivered as a Qt event, of type WindowMessageType(message).
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam);

    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
};

// The event type of window message `message`; the Windows user range (up to 0x7FFF) stays
// inside Qt's user event types.
constexpr QEvent::Type WindowMessageType(uint32_t message)
{
    return QEvent::Type(QEvent::User + int(message));
}
