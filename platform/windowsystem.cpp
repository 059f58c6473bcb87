#include "windowsystem.h"

#include <QGuiApplication>

#include <cstdio>

void PreferX11WindowSystem()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    // Qt tries the names in turn: an unreachable X server leaves the session's own Wayland.
    qputenv("QT_QPA_PLATFORM",
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
}

void ReportWindowSystemLimits()
{
    if (!QGuiApplication::platformName().startsWith(u"wayland"))
        return;
    std::fputs("velmora: Wayland without an X server (Xwayland): the compositor places the "
               "window, not TOP/LEFT, and it has a taskbar entry.\n",
               stderr);
}
