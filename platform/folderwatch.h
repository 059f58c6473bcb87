#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QTimer;

// Tells when the files of one folder may have changed. The folder is watched rather than a
// file in it: a sync engine writes a new file and renames it over the old one, which a watch
// on the old file alone misses. A burst of changes (a temporary file, a rename, a backup copy)
// is told once, `quietMs` after the last of them.
class FolderWatch : public QObject
{
public:
    FolderWatch(const QString &folder, int quietMs, std::function<void()> onChange,
                QObject *parent = nullptr);

    // Whether the desktop watches the folder; without a watch only the caller's own checks
    // see changes.
    bool IsWatching() const;

private:
    QFileSystemWatcher *m_watcher;
    QTimer *m_quiet;
};
