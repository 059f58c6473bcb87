/*
 * Tells whether an XEmbed tray is running and reports when one starts. Both rest on the tray's X
 * selection: an owner means that a tray is there now, and a MANAGER message naming the selection
 * means that one has just taken it. The check asks the server once, while the watch filters the
 * events of Qt's own connection for as long as its context lives. Without X11 the check answers
 * false and the watch does nothing.
 */
#include "xembedtray.h"

#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>

namespace {

xcb_atom_t traySelection(xcb_connection_t *connection)
{
    // Qt's xcb plugin opens one screen per connection, the default one.
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(0);
    return X11::internAtom(connection, name.constData());
}

// A tray that takes the selection announces it to every client with a MANAGER client
// message on the root window (sent with StructureNotify).
class TrayAnnouncements : public QObject, public QAbstractNativeEventFilter
{
public:
    TrayAnnouncements(QObject *context, xcb_connection_t *connection,
                      std::function<void()> started)
        : QObject(context), m_manager(X11::internAtom(connection, "MANAGER")),
          m_selection(traySelection(connection)), m_started(std::move(started))
    {
        // Adds StructureNotify to what this client already selects on the root window.
        const xcb_window_t root = X11::rootOf(connection);
        X11::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, root), nullptr),
            &free);
        // The server replaces this client's whole mask for the window, so StructureNotify alone
        // would cut off the root events Qt selected. With PropertyChange (0x400000) already there,
        // the result is 0x420000.
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0)
                              | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TrayAnnouncements() override
    {
        // Runs when the context deletes its children, which must happen while the application
        // object still exists.
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client: a client message, type 33, then
        // arrives as 161, and the mask brings it back to 33.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        // Managers of other selections announce themselves with MANAGER too; the second data word
        // says which selection was taken.
        if (client->type == m_manager && client->data.data32[1] == m_selection)
            m_started();
        // The message is only observed, so Qt still handles it.
        return false;
    }

private:
    // Looked up once, so that the filter needs no round trip to the server for each event.
    const xcb_atom_t m_manager;
    const xcb_atom_t m_selection;
    const std::function<void()> m_started;
};

} // namespace

bool XEmbedTrayPresent()
{
    xcb_connection_t *connection = X11::connection();
    if (!connection)
        return false;
    X11::ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, traySelection(connection)), nullptr),
        &free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void WatchXEmbedTray(QObject *context, std::function<void()> started)
{
    if (xcb_connection_t *connection = X11::connection())
        new TrayAnnouncements(context, connection, std::move(started));
}
