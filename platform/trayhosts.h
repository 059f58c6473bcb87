#pragma once

#include <functional>

class QObject;

// The notification areas of the session: StatusNotifierItem hosts, met on the D-Bus session
// bus, and on X11 the XEmbed system tray. A panel often starts after the memo (autostart),
// and may restart.
namespace TrayHosts {

// Before the application object is made. Without a session bus (an X session started without
// one) the D-Bus library would launch a bus of its own for the X display, through dbus-launch,
// which outlives the memo: no tray host could be met on it anyway. The bus is then left out.
void LeaveOutLaunchedBus();

// A StatusNotifierWatcher with a host registered. This is what Qt asks, once per process, at
// its first tray icon: the answer then makes every icon a StatusNotifierItem or not.
bool StatusNotifierHostRegistered();

// The session bus is reachable, so a StatusNotifierWatcher that comes later can be seen.
bool CanWatchStatusNotifier();

// Calls watcherStarted whenever a StatusNotifierWatcher takes its name on the session bus
// (a panel starts or restarts), and hostStarted whenever a host registers with it or an
// XEmbed tray comes up; for as long as context lives.
void Watch(QObject *context, std::function<void()> watcherStarted,
           std::function<void()> hostStarted);

} // namespace TrayHosts
