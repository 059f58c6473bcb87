#include "windowmanager.h"

#include "swayipc.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

bool RaiseThroughCompositor(QWidget *window)
{
    const QString socket = SwayIpc::socketPath();
    if (socket.isEmpty() || !window || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    SwayIpc::WindowKey key;
    key.pid = QCoreApplication::applicationPid();
    // The process's own id with the window's: on a desktop nested in sway (an X server of its
    // own, SWAYSOCK inherited) no window of sway's is taken for the memo's.
    if (QGuiApplication::platformName() == "xcb"_L1)
        key.x11Window = quint32(window->winId());
    else if (const QWindow *handle = window->windowHandle())
        key.title = handle->title();
    const std::optional<QByteArray> tree = SwayIpc::request(socket, SwayIpc::Message::GetTree, {});
    if (!tree)
        return false;
    const qint64 container = SwayIpc::containerOf(QJsonDocument::fromJson(*tree).object(), key);
    if (container < 0)
        return false;
    // sway's focus command puts a floating window at the top of its workspace's floating
    // windows, and goes to the window's workspace as an activation does.
    const QByteArray command = "[con_id=" + QByteArray::number(container) + "] focus";
    const std::optional<QByteArray> reply =
        SwayIpc::request(socket, SwayIpc::Message::RunCommand, command);
    return reply && SwayIpc::commandsSucceeded(*reply);
}
