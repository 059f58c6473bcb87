/*
 * Each directory change restarts a single-shot timer, whose timeout calls onChange.
 */
#include "folderwatch.h"

#include <QFileSystemWatcher>
#include <QTimer>

FolderWatch::FolderWatch(const QString &folder, int quietMs, std::function<void()> onChange,
                         QObject *parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(quietMs);
    connect(m_quiet, &QTimer::timeout, this, std::move(onChange));
    // With quietMs 500, changes at 0 and 300 ms give one call near 800 ms.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_quiet,
            qOverload<>(&QTimer::start));
    m_watcher->addPath(folder);
}

bool FolderWatch::IsWatching() const
{
    // Qt drops a folder that is deleted, so this can turn false later.
    return !m_watcher->directories().isEmpty();
}
