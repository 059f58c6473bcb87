/*
 * Looks for an outside change by the cheapest test first: the stamp, then the raw bytes, then the
 * decoded text. Only a different text is returned. A file that differs in less than that just
 * refreshes the caller's stamp, and a failed read leaves the base untouched.
 */
#include "memobase.h"

#include "memofile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileStamp FileStamp::Of(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows symbolic links, so the stamp is the target's. A folder or a pipe counts as
    // missing, which keeps OutsideChange() from opening it.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
#else
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    // Milliseconds scaled to nanoseconds; the inode stays 0 on this branch.
    stamp.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
#endif
    return stamp;
}

std::optional<MemoBase> OutsideChange(const QString &path, MemoBase &base)
{
    // The stamp before the read: a write that lands in between leaves a stamp that differs at
    // the next check, which then reads again.
    const FileStamp stamp = FileStamp::Of(path);
    if (stamp == base.stamp || !stamp.exists)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (raw == base.bytes) {
        base.stamp = stamp;
        return std::nullopt;
    }
    MemoFile::Content content = MemoFile::fromBytes(raw);
    if (content.text == base.text) {
        base.stamp = stamp;
        return std::nullopt;
    }
    return MemoBase{std::move(content.text), std::move(content.bytes), stamp};
}
