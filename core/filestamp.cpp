/*
 * Turns what the system tells of a path or an open descriptor into a stamp, left empty on failure
 * and for anything but a regular file.
 */
#include "filestamp.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_UNIX
namespace {

FileStamp StampOf(const struct stat &st)
{
    FileStamp stamp;
    if (!S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2'000'000'005.
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

} // namespace

FileStamp FileStamp::OfOpen(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? StampOf(st) : FileStamp();
}
#endif

FileStamp FileStamp::Of(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? StampOf(st) : FileStamp();
#else
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    // `inode` stays 0 here, so a replaced file shows only by its size or time.
    stamp.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    return stamp;
#endif
}
