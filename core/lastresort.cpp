/*
 * Finds a folder for a text and writes it there under a new name. Folders gathers the candidates
 * from the environment, and Keep goes through them, making a fresh name for each try, until
 * WriteNew succeeds. WriteNew removes its file when a step after the creation fails, so a path
 * that Keep returns stands for a write that went through.
 */
#include "lastresort.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace LastResort {

namespace {

// "velmora-unsaved-<UTC time>-<16 random hex digits>.txt": the time for the user, the
// random part from the system's source so that the name cannot be guessed ahead.
QString NewName()
{
    const quint64 random = QRandomGenerator::system()->generate64();
    // Padding keeps the length fixed: a random value of 0xab becomes 00000000000000ab.
    return u"velmora-unsaved-"_s
           + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s) + u'-'
           + QString::number(random, 16).rightJustified(16, u'0') + u".txt"_s;
}

#ifdef Q_OS_UNIX
bool IsOwnFolder(const QString &path)
{
    // lstat looks at the path itself, so a symbolic link to a folder is turned down even when this
    // user owns both.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::getuid();
}

bool WriteNew(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the open fail when the name exists, as a link too, and the mode given here
    // means the file is never readable by others, not even before its first byte.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        // An interrupted write took nothing and is tried again; a short one moves `data` on by
        // what it took. A write of 0 bytes ends the loop as a failure, which would otherwise spin.
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        data += std::max<ssize_t>(written, 0);
        left -= std::max<ssize_t>(written, 0);
    }
    ok = ok && ::fdatasync(fd) == 0;
    // close stands first so that the descriptor is released after a failed write as well.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(name.constData());
    return ok;
}
#else
bool IsOwnFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool WriteNew(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!ok)
        file.remove();
    return ok;
}
#endif

} // namespace

QStringList Folders()
{
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && IsOwnFolder(runtime))
        folders << QDir::cleanPath(runtime);
    // TMPDIR when it names a folder (Qt would make a relative path of a missing one), and
    // the system's own.
    const QString temp = qEnvironmentVariable("TMPDIR");
    // An unset TMPDIR is empty, hence not absolute, and drops out. Cleaned paths are compared, so
    // TMPDIR=/tmp/ gives /tmp once.
    for (const QString &folder : {temp, u"/tmp"_s}) {
        if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()
            && !folders.contains(QDir::cleanPath(folder)))
            folders << QDir::cleanPath(folder);
    }
    return folders;
}

QString Keep(const QByteArray &bytes, const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(NewName());
        if (WriteNew(path, bytes))
            return path;
    }
    return {};
}

} // namespace LastResort
