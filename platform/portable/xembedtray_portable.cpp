/*
 * Reports no XEmbed tray and drops the callback, which therefore never runs.
 */
#include "xembedtray.h"

bool XEmbedTrayPresent()
{
    return false;
}

void WatchXEmbedTray(QObject *, std::function<void()>) {}
