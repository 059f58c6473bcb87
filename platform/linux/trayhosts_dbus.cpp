// The StatusNotifierItem side of the tray hosts, on the D-Bus session bus.
#include "trayhosts.h"

#include "xembedtray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString WatcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString WatcherPath = u"/StatusNotifierWatcher"_s;

// Receives the watcher's D-Bus signal, which QtDBus delivers to a slot only.
class WatcherSignals : public QObject
{
    Q_OBJECT
public:
    WatcherSignals(QObject *context, std::function<void()> hostStarted)
        : QObject(context), m_hostStarted(std::move(hostStarted))
    {
    }

public slots:
    void onHostRegistered() { m_hostStarted(); }

private:
    const std::function<void()> m_hostStarted;
};

} // namespace

namespace TrayHosts {

void LeaveOutLaunchedBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The session's own bus, where the D-Bus library looks before it launches one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime + u"/bus"_s).exists())
        return;
    // An address of no transport: connecting fails at once, and nothing is launched.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

bool StatusNotifierHostRegistered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService))
        return false;
    // A plain property read: QDBusInterface would first introspect the watcher.
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << WatcherService << u"IsStatusNotifierHostRegistered"_s;
    const QDBusReply<QDBusVariant> reply = bus.call(get);
    return reply.isValid() && reply.value().variant().toBool();
}

bool CanWatchStatusNotifier()
{
    return QDBusConnection::sessionBus().isConnected();
}

void Watch(QObject *context, std::function<void()> watcherStarted,
           std::function<void()> hostStarted)
{
    WatchXEmbedTray(context, hostStarted);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *service = new QDBusServiceWatcher(WatcherService, bus,
                                            QDBusServiceWatcher::WatchForRegistration, context);
    QObject::connect(service, &QDBusServiceWatcher::serviceRegistered, context,
                     [watcherStarted] { watcherStarted(); });
    // Matched by the well-known name, so it holds for a watcher that is not there yet.
    bus.connect(WatcherService, WatcherPath, WatcherService, u"StatusNotifierHostRegistered"_s,
                new WatcherSignals(context, std::move(hostStarted)), SLOT(onHostRegistered()));
}

} // namespace TrayHosts

#include "trayhosts_dbus.moc"
