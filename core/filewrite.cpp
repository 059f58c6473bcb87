#include "filewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

using namespace Qt::StringLiterals;

namespace FileWrite {

namespace {

bool isReadOnly(const QFileInfo &info)
{
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

Result failed(Failure failure, QString reason)
{
    Result result;
    result.failure = failure;
    result.reason = std::move(reason);
    return result;
}

// The file a write of `fileName` puts its bytes into: the end of its chain of symbolic links
// (which need not exist yet), or the name itself. The link stays and still points at its
// target, so that its target's kind is checked before anything is written.
QString writtenFileName(const QString &fileName)
{
    QString name = fileName;
    // As the kernel gives up on a chain of links (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo link(name);
        if (!link.isSymLink())
            return name;
        name = link.symLinkTarget();
    }
    return name;
}

// The checks before any write: only a regular file (or none) may be replaced, and only one
// its owner may write.
std::optional<Result> refused(const QFileInfo &info)
{
    if (info.isDir())
        return failed(Failure::Create, u"is a folder"_s);
    // A pipe or a device (through a link, say) is no file to replace: renaming a regular file
    // over it would take its place.
    if (info.exists() && !info.isFile())
        return failed(Failure::Create, u"is not a regular file"_s);
    if (isReadOnly(info))
        return failed(Failure::Create, u"is read-only"_s);
    return std::nullopt;
}

#ifdef Q_OS_UNIX

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor closed on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes it now, as the caller must know whether the last write-back failed.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
}

// The new bytes in a file of their own, synced, unnamed where the file system allows it (a
// killed write then leaves nothing behind), under `named` otherwise.
struct NewFile
{
    Descriptor fd;
    QByteArray named; // empty while the file has no name
};

std::optional<Result> writeNewFile(const QByteArray &target, const QByteArray &content,
                                   const struct stat *old, NewFile &file, bool unnamed = true)
{
    const QByteArray folder = folderOf(target);
    // O_TMPFILE: FAT and many FUSE file systems refuse it, and get a named file instead.
    int fd = unnamed ? ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            file.named = TemporaryName(target);
            fd = ::open(file.named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            const int error = errno;
            file.named.clear();
            return failed(Failure::Create, systemError(error));
        }
    }
    file.fd.reset(fd);
    // The file keeps the permissions it had (a memo kept private stays private).
    if (old)
        ::fchmod(fd, old->st_mode & 07777);
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return failed(Failure::Write, systemError(written < 0 ? errno : ENOSPC));
        data += written;
        left -= written;
    }
    if (::fdatasync(fd) != 0)
        return failed(Failure::Write, systemError(errno));
    return std::nullopt;
}

// Gives the unnamed file a name beside its target, for the rename.
std::optional<Result> nameNewFile(const QByteArray &target, NewFile &file)
{
    if (!file.named.isEmpty())
        return std::nullopt;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            file.named = name;
            return std::nullopt;
        }
        if (errno != EEXIST)
            return failed(Failure::Create, systemError(errno));
    }
    return failed(Failure::Create, systemError(EEXIST));
}

QByteArray readAll(const QByteArray &name)
{
    QFile file(QFile::decodeName(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool fileSystemCannot(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTTY;
}

// A rename lands on the disk with its folder. A folder that cannot be synced at all (some
// FUSE file systems) says so with EINVAL; a folder sync that fails is a failed save.
std::optional<Result> syncFolderOf(const QByteArray &target)
{
    Descriptor folder(::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return std::nullopt;
    if (::fsync(folder.get()) != 0 && !fileSystemCannot(errno))
        return failed(Failure::Write, systemError(errno));
    return std::nullopt;
}

Result replaceResolved(const QString &fileName, const QByteArray &content,
                       const std::optional<QByteArray> &current, bool exchange,
                       const FileStamp &known)
{
    const QFileInfo info(fileName);
    if (auto refusal = refused(info))
        return *refusal;
    if (current && *current == content && info.isFile())
        return {};
    const QByteArray target = QFile::encodeName(fileName);
    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;

    NewFile file;
    std::optional<Result> failure = writeNewFile(target, content, existed ? &old : nullptr, file);
    const auto removeNamed = [&] {
        if (!file.named.isEmpty())
            ::unlink(file.named.constData());
    };
    if (!failure)
        failure = nameNewFile(target, file);
    // An unnamed file is named through /proc; without it (a bare chroot), written again
    // under a name.
    if (failure && failure->failure == Failure::Create && file.named.isEmpty()) {
        file.fd.reset(-1);
        failure = writeNewFile(target, content, existed ? &old : nullptr, file, false);
    }
    if (failure) {
        removeNamed();
        return *failure;
    }
    Result result;
    result.stamp = FileStamp::OfOpen(file.fd.get());
    if (file.fd.close() != 0) {
        removeNamed();
        return failed(Failure::Write, systemError(errno));
    }

    // Without a file under the name, the new one takes it only while that stays so; a file
    // that appears meanwhile is exchanged with, as any other.
    int renamed = -1;
    for (int attempt = 0; attempt < 10 && renamed != 0; ++attempt) {
        if (!exchange) {
            renamed = ::rename(file.named.constData(), target.constData());
            break;
        }
        renamed = ::renameat2(AT_FDCWD, file.named.constData(), AT_FDCWD, target.constData(),
                              RENAME_EXCHANGE);
        if (renamed == 0) {
            result.exchanged = true;
            result.displacedKnown =
                known.exists && FileStamp::Of(QFile::decodeName(file.named)) == known;
            if (!result.displacedKnown)
                result.displaced = readAll(file.named);
            break;
        }
        if (errno == ENOENT) {
            renamed = ::renameat2(AT_FDCWD, file.named.constData(), AT_FDCWD,
                                  target.constData(), RENAME_NOREPLACE);
            if (renamed != 0 && errno == EEXIST)
                continue;
            if (renamed != 0 && fileSystemCannot(errno))
                renamed = ::rename(file.named.constData(), target.constData());
            break;
        }
        if (fileSystemCannot(errno))
            renamed = ::rename(file.named.constData(), target.constData());
        break;
    }
    if (renamed != 0) {
        const int error = errno;
        removeNamed();
        return failed(Failure::Create, systemError(error));
    }
    // After an exchange the temporary name holds the file that was replaced, until the new
    // name is on the disk: a folder that cannot be synced gets the old file back under the
    // name (the save failed, and the name holds what it held). After a plain rename there is
    // no way back: the name holds the new file, which the disk may not have (`stamp` says so).
    if (auto folderFailure = syncFolderOf(target)) {
        if (result.exchanged
            && ::renameat2(AT_FDCWD, file.named.constData(), AT_FDCWD, target.constData(),
                           RENAME_EXCHANGE)
                   == 0) {
            removeNamed();
            return *folderFailure;
        }
        if (result.exchanged)
            removeNamed();
        folderFailure->stamp = result.stamp;
        return *folderFailure;
    }
    if (result.exchanged)
        removeNamed();
    return result;
}

#else

Result replaceResolved(const QString &fileName, const QByteArray &content,
                       const std::optional<QByteArray> &current, bool, const FileStamp &)
{
    const QFileInfo info(fileName);
    if (auto refusal = refused(info))
        return *refusal;
    if (current && *current == content && info.isFile())
        return {};
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::Create, file.errorString());
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(Failure::Write, reason);
    }
    if (!file.commit())
        return failed(Failure::Write, file.errorString());
    Result result;
    result.stamp = FileStamp::Of(fileName);
    return result;
}

#endif

} // namespace

Result syncFolder(const QString &fileName)
{
#ifdef Q_OS_UNIX
    if (auto failure = syncFolderOf(QFile::encodeName(fileName)))
        return *failure;
#else
    Q_UNUSED(fileName);
#endif
    return {};
}

QByteArray TemporaryName(const QByteArray &fileName)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = fileName + TemporaryMark;
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

Result replace(const QString &fileName, const QByteArray &content,
               const std::optional<QByteArray> &current)
{
    return replaceResolved(writtenFileName(fileName), content, current, false, {});
}

Result exchange(const QString &fileName, const QByteArray &content, const FileStamp &known)
{
    return replaceResolved(writtenFileName(fileName), content, std::nullopt, true, known);
}

} // namespace FileWrite
