#include "taskbar.h"

#include "x11.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

// Qt::Tool does not keep a window off the taskbar on X11 (IceWM and tint2 still list it), and
// Qt never sets _NET_WM_STATE_SKIP_TASKBAR itself. Qt merges its own states into the
// property when it maps the window, so the atoms added here survive the map.
void SkipTaskbar(QWidget *window)
{
    xcb_connection_t *connection = X11::connection();
    if (!connection || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = X11::internAtom(connection, "_NET_WM_STATE");
    const std::array wanted{X11::internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                            X11::internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};

    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(connection, false, id, state, XCB_ATOM_ATOM, 0, 1024);
    X11::ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *have = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(have, have + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}
