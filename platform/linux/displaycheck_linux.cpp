/*
 * Checks whether a display that Qt may use can be reached, and words the failure for the user if
 * none can. The platform list from QT_QPA_PLATFORM decides which of X and Wayland count; each is
 * then tried with a real connection, and one success is enough. The DISPLAY and WAYLAND_DISPLAY
 * variables only choose the message afterwards. An empty result means there is nothing to report.
 */
#include "displaycheck.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool xServerAnswers()
{
    // xcb_connect() never returns null: a failed attempt also yields an object, which has to be
    // disconnected like a good one.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return connected;
}

// The Wayland compositor's socket takes a connection: WAYLAND_DISPLAY names it, relative to
// XDG_RUNTIME_DIR unless absolute; a WAYLAND_SOCKET handed down is taken on trust.
bool waylandAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    QString path = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (path.isEmpty())
        return false;
    // With XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes /run/user/1000/wayland-0.
    if (!QDir::isAbsolutePath(path))
        path = qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + path;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr = {};
    // The name must leave one byte of sun_path free, so that the zero from the initialiser ends
    // it: of 108 bytes, at most 107 are used.
    if (size_t(name.size()) >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

bool isWayland(const QString &platform)
{
    // The prefix also takes in variants such as "wayland-egl".
    return platform.startsWith(u"wayland"_s);
}

} // namespace

QString DisplayProblem()
{
    // Qt tries the platforms of the list in turn, each name possibly followed by ":options".
    QStringList platforms;
    for (const QString &entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts))
        platforms << entry.section(u':', 0, 0).trimmed();
    if (platforms.isEmpty())
        platforms = {u"xcb"_s, u"wayland"_s};
    bool wantsX = false;
    bool wantsWayland = false;
    for (const QString &platform : platforms) {
        // Any other platform, such as offscreen, ends the check without a problem, even if xcb
        // stands before it in the list.
        if (platform == u"xcb"_s)
            wantsX = true;
        else if (isWayland(platform))
            wantsWayland = true;
        else
            return {};
    }
    if ((wantsX && xServerAnswers()) || (wantsWayland && waylandAnswers()))
        return {};

    const QString display = qEnvironmentVariable("DISPLAY");
    const QString waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    // Both attempts have failed by now. With both variables set and both platforms wanted, the X
    // display is the one named.
    if (wantsX && !display.isEmpty())
        return u"cannot open the display %1 (is the desktop running?)"_s.arg(display);
    if (wantsWayland && !waylandDisplay.isEmpty())
        return u"cannot connect to the Wayland display %1 (is the desktop running?)"_s.arg(
            waylandDisplay);
    if (wantsX && wantsWayland)
        return u"no display: neither DISPLAY nor WAYLAND_DISPLAY is set (is the desktop running?)"_s;
    return wantsX ? u"no display: DISPLAY is not set (is the desktop running?)"_s
                  : u"no display: WAYLAND_DISPLAY is not set (is the desktop running?)"_s;
}
