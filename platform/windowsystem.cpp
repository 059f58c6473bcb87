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
    // A user's own QT_QPA_PLATFORM=wayland where Xwayland is there, or a session without it.
    const bool xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    std::fprintf(stderr,
                 "velmora: on Wayland the compositor places the window, not TOP/LEFT, and it "
                 "has a taskbar entry%s.\n",
                 xwayland ? " (without QT_QPA_PLATFORM=wayland the memo runs through Xwayland, "
                            "which allows both)"
                          : " (this session has no X server, Xwayland, to run through)");
}
