#include "windowmanager.h"

#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <array>
#include <functional>

namespace {

// The Motif window-manager hints, which every X11 window manager in use reads for the
// functions it offers on a window (its move and resize commands, Alt+drag).
constexpr uint32_t MWM_HINTS_FUNCTIONS = 1 << 0;
constexpr uint32_t MWM_HINTS_DECORATIONS = 1 << 1;
constexpr uint32_t MWM_FUNC_MINIMIZE = 1 << 3;
constexpr uint32_t MWM_FUNC_CLOSE = 1 << 5;

constexpr uint32_t AllWorkspaces = 0xFFFFFFFF;
constexpr uint32_t SourceApplication = 1;
// The source of a request the user made through a pager or taskbar (EWMH).
constexpr uint32_t SourcePager = 2;

// The X server's time now: the time of the change of a property on `window`, seen over a
// connection of its own (Qt's reads its events on a thread of its own). XCB_CURRENT_TIME
// when it cannot be told.
xcb_timestamp_t ServerTime(xcb_window_t window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (!xcb_connection_has_error(connection)) {
        const xcb_atom_t atom = X11::internAtom(connection, "_VELMORA_TIMESTAMP");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        // Appending nothing changes nothing, and the server still tells of it with its time.
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, atom, XCB_ATOM_STRING, 8,
                            0, nullptr);
        xcb_flush(connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
            // An error (the window gone) brings no notice: nothing more to wait for.
            const bool failed = event->response_type == 0;
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            const bool found = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
                               && notify->window == window && notify->atom == atom;
            if (found)
                time = notify->time;
            free(event);
            if (found || failed)
                break;
        }
    }
    xcb_disconnect(connection);
    return time;
}

// Asks the window manager to change something of a managed window (EWMH): a client message of
// `type` about `window`, sent to the root window.
void AskWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                      uint32_t first, uint32_t second)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    xcb_send_event(connection, false, X11::rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

} // namespace

void ForbidMoveResize(QWidget *window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection || !window)
        return;
    // Replaces the hints Qt wrote when it made the native window: no border (as Qt says for
    // a frameless window), and of the functions only minimise and close. The size is fixed
    // by the window's minimum and maximum size, which Qt writes to WM_NORMAL_HINTS.
    const std::array<uint32_t, 5> hints{MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS,
                                        MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE, 0, 0, 0};
    const xcb_atom_t motif = X11::internAtom(connection, "_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), motif,
                        motif, 32, uint32_t(hints.size()), hints.data());
    xcb_flush(connection);
}

void MoveToCurrentWorkspace(QWidget *window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t root = X11::rootOf(connection);
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = X11::internAtom(connection, "_NET_WM_DESKTOP");
    const uint32_t current = X11::cardinal(
        connection, root, X11::internAtom(connection, "_NET_CURRENT_DESKTOP"), AllWorkspaces);
    const uint32_t own = X11::cardinal(connection, id, desktop, AllWorkspaces);
    if (current == AllWorkspaces || own == AllWorkspaces || own == current)
        return;
    // A managed window changes workspace by asking the window manager, not by writing the
    // property itself.
    AskWindowManager(connection, id, desktop, current, SourceApplication);
}

bool ActivateForUser(QWidget *window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    AskWindowManager(connection, id, X11::internAtom(connection, "_NET_ACTIVE_WINDOW"),
                     SourcePager, ServerTime(id));
    return true;
}

namespace {

// Sees, among the X events Qt reads, the notice that a window was destroyed: Qt itself takes
// no notice of its own window destroyed by another client.
class DestroyWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    DestroyWatch(QWidget *window, std::function<void()> destroyed)
        : QObject(window), m_id(xcb_window_t(window->winId())), m_destroyed(std::move(destroyed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DestroyWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (m_told || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY
            || reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window != m_id)
            return false;
        m_told = true;
        // Not from inside Qt's handling of the event.
        QMetaObject::invokeMethod(this, [this] { m_destroyed(); }, Qt::QueuedConnection);
        return false;
    }

private:
    const xcb_window_t m_id;
    const std::function<void()> m_destroyed;
    bool m_told = false;
};

} // namespace

void WatchNativeWindowDestroyed(QWidget *window, std::function<void()> destroyed)
{
    if (!X11::connection() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return;
    new DestroyWatch(window, std::move(destroyed));
}
