#include "nativebutton.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The start of an XInput 2 device event (the X Input Extension protocol, version 2): Qt takes
// its mouse buttons through XInput 2 where the server has it, so a release comes as this
// generic event rather than as a core ButtonRelease.
struct XI2DeviceEvent
{
    uint8_t responseType; // XCB_GE_GENERIC
    uint8_t extension;    // the XInput extension's major opcode
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType; // XI_ButtonRelease
    uint16_t deviceId;
    uint32_t time;
    uint32_t detail; // the button
    uint32_t root;
    uint32_t event; // the window
};
constexpr uint16_t XI_ButtonRelease = 5;

// The XInput extension's major opcode on Qt's connection, or -1.
int xinputOpcode()
{
    static const int opcode = [] {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                            : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return -1;
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, uint16_t(strlen(name)), name), nullptr);
        const int found = reply && reply->present ? reply->major_opcode : -1;
        free(reply);
        return found;
    }();
    return opcode;
}

Qt::MouseButton buttonOf(uint32_t detail)
{
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

} // namespace

Qt::MouseButton NativeButtonRelease(const QByteArray &eventType, void *message, WId window)
{
    if (eventType != "xcb_generic_event_t")
        return Qt::NoButton;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & ~0x80;
    if (type == XCB_BUTTON_RELEASE) {
        const auto *release = static_cast<const xcb_button_release_event_t *>(message);
        return release->event == window ? buttonOf(release->detail) : Qt::NoButton;
    }
    if (type == XCB_GE_GENERIC) {
        const auto *xi2 = static_cast<const XI2DeviceEvent *>(message);
        if (xi2->extension == xinputOpcode() && xi2->eventType == XI_ButtonRelease
            && xi2->event == window)
            return buttonOf(xi2->detail);
    }
    return Qt::NoButton;
}
