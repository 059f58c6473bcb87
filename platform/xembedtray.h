#pragma once

#include <functional>

class QObject;

// The XEmbed system tray of X11 (freedesktop's System Tray Protocol), for TrayHosts.

// A tray owns the screen's selection _NET_SYSTEM_TRAY_S<n>. False off X11.
bool XEmbedTrayPresent();

// Calls started whenever a tray takes the selection (its MANAGER announcement on the root
// window), for as long as context lives. A no-op off X11.
void WatchXEmbedTray(QObject *context, std::function<void()> started);
