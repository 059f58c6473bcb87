#pragma once

#include <QEvent>
#include <QSystemTrayIcon>

// The mouse-message numbers that a tray icon reports to its window, as the Windows program
// knows them, and the translation of what Qt tells about the icon into those numbers.
// 0 stands for "no message".
namespace TrayMessages {

constexpr int WM_MOUSEMOVE = 512;
constexpr int WM_LBUTTONDOWN = 513;
constexpr int WM_LBUTTONUP = 514;
constexpr int WM_LBUTTONDBLCLK = 515;
constexpr int WM_RBUTTONDOWN = 516;
constexpr int WM_RBUTTONUP = 517;
constexpr int WM_RBUTTONDBLCLK = 518;
constexpr int WM_MBUTTONDOWN = 519;
constexpr int WM_MBUTTONUP = 520;
constexpr int WM_MBUTTONDBLCLK = 521;

// A mouse event on the icon's own window (Qt's XEmbed icon on X11), where the press, the
// release and the double click can each be told apart. Qt sends the second press of a
// double click as the double click alone, as Windows does.
constexpr int FromMouseEvent(QEvent::Type type, Qt::MouseButton button)
{
    int first = 0; // this button's "down"; "up" and "double click" follow it
    switch (button) {
    case Qt::LeftButton: first = WM_LBUTTONDOWN; break;
    case Qt::RightButton: first = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: first = WM_MBUTTONDOWN; break;
    default: break;
    }
    switch (type) {
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress: return first;
    case QEvent::MouseButtonRelease: return first ? first + 1 : 0;
    case QEvent::MouseButtonDblClick: return first ? first + 2 : 0;
    default: return 0;
    }
}

// An activation that Qt reports for an icon whose window the program cannot see (a
// StatusNotifierItem host, Windows, macOS). There the host decides when a click counts; it
// has ended by then, so the activation stands for the release.
constexpr int FromActivation(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return WM_LBUTTONUP;
    case QSystemTrayIcon::Context: return WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONDOWN;
    default: return 0;
    }
}

} // namespace TrayMessages
