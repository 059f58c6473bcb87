/*
 * Answers that no StatusNotifierItem host exists; Watch drops its first callback and leaves
 * hostStarted to the XEmbed watch.
 */
#include "trayhosts.h"

#include "xembedtray.h"

namespace TrayHosts {

void LeaveOutLaunchedBus() {}

bool StatusNotifierHostRegistered()
{
    return false;
}

bool CanWatchStatusNotifier()
{
    return false;
}

void Watch(QObject *context, std::function<void()>, std::function<void()> hostStarted)
{
    WatchXEmbedTray(context, std::move(hostStarted));
}

} // namespace TrayHosts
