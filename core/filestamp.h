#pragma once

#include <QString>
#include <QtGlobal>

// What stat tells of a file: enough to see, without reading it, that a program wrote it or
// replaced it (a sync engine renames a new file over it, which gives a new inode).
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp &) const = default;

    // The regular file at `path`, a symbolic link followed; none for anything else.
    static FileStamp Of(const QString &path);
#ifdef Q_OS_UNIX
    // The regular file open as `fd`; none for anything else.
    static FileStamp OfOpen(int fd);
#endif
};
