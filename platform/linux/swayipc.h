#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// sway's command socket (i3's IPC protocol, which sway speaks): the way to ask sway for what
// it grants no request of a client's, as a panel or the user's swaymsg asks it.
namespace SwayIpc {

enum class Message : quint32 { RunCommand = 0, GetTree = 4 };

// The socket of the sway that runs this session ($SWAYSOCK); empty when there is none.
QString socketPath();

// Sends one message to the sway listening at `socket` and returns the payload of its reply;
// nothing when sway cannot be reached or has not answered within `timeoutMs` (the caller
// waits meanwhile: keep it short).
std::optional<QByteArray> request(const QString &socket, Message type, const QByteArray &payload,
                                  int timeoutMs = 1000);

// How sway's tree knows a window of this process: through Xwayland by its X11 window, natively
// by its title (sway shows no id of a Wayland client's own).
struct WindowKey
{
    qint64 pid = 0;
    quint32 x11Window = 0; // 0 for a native Wayland window
    QString title;
};

// The id of the container in `tree` (GET_TREE's reply) that holds the window `key` names; -1
// when there is none, or when several native windows of the process bear that title (which one
// is meant cannot be told).
qint64 containerOf(const QJsonObject &tree, const WindowKey &key);

// Whether a RUN_COMMAND reply says that every command succeeded.
bool commandsSucceeded(const QByteArray &reply);

} // namespace SwayIpc
