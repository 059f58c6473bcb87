#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>

using namespace Qt::StringLiterals;

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Fills ADDR with NAME in the abstract namespace; returns the address length.
socklen_t abstractAddress(sockaddr_un &addr, const QByteArray &name)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // sun_path[0] stays zero: that is what makes the name abstract.
    const size_t length = std::min<size_t>(size_t(name.size()), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.constData(), length);
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user on the other end of a connected socket, or -1 when it cannot be told.
uid_t peerUid(int fd)
{
    ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return uid_t(-1);
    return credentials.uid;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Binds and listens on NAME; the socket, or -1 with errno set.
int listenOn(const QByteArray &name)
{
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    const socklen_t length = abstractAddress(addr, name);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), length) != 0
        || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

enum class Holder { Ours, Foreign, Busy, Gone };

// Connects to the holder of NAME, which asks it to come to the front when it is ours. Never
// waits: a holder that has stopped taking connections (its queue is full) is Busy.
Holder connectTo(const QByteArray &name)
{
    const int fd = newSocket();
    if (fd < 0)
        return Holder::Gone;
    sockaddr_un addr;
    const socklen_t length = abstractAddress(addr, name);
    Holder holder = Holder::Gone;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), length) == 0)
        holder = peerUid(fd) == ::geteuid() ? Holder::Ours : Holder::Foreign;
    else if (errno == EAGAIN)
        holder = Holder::Busy;
    ::close(fd);
    return holder;
}

enum class FolderLock { Taken, HeldElsewhere, Unavailable };

// Opens the folder's lock file for writing (so only those who may write the folder, and so
// its files, can take it) and takes its lock without waiting. The file is never removed:
// removing it would let a later start lock a new file while a running memo holds the old one.
FolderLock lockFolder(const QString &folder, int &fd)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(u".velmora.lock"_s));
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return FolderLock::Unavailable;
    struct stat file = {};
    struct stat home = {};
    // Made by root in someone's folder: the folder's owner must be able to take it too.
    if (::geteuid() == 0 && ::fstat(fd, &file) == 0 && file.st_uid == 0
        && ::stat(QFile::encodeName(folder).constData(), &home) == 0 && home.st_uid != 0)
        [[maybe_unused]] const int ignored = ::fchown(fd, home.st_uid, home.st_gid);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return FolderLock::Taken;
    const int error = errno;
    ::close(fd);
    fd = -1;
    return error == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::Unavailable;
}

} // namespace

QByteArray SingleInstance::socketName(const QString &folder, uint uid)
{
    // The folder itself, whatever path reaches it (a bind mount, a linked path).
    struct stat info = {};
    QByteArray key;
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0)
        key = "dev " + QByteArray::number(quint64(info.st_dev)) + " ino "
              + QByteArray::number(quint64(info.st_ino));
    else
        key = QDir::cleanPath(folder).toUtf8();
    const QByteArray digest =
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return "velmora-" + QByteArray::number(uid) + '-' + digest;
}

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent)
{
    // The lock file is the guard across users and against a squatted name; the socket is how
    // a later start of the same user brings the running memo to the front.
    const FolderLock lock = lockFolder(folder, m_lockFd);
    const QByteArray name = socketName(folder, ::geteuid());
    if (lock == FolderLock::HeldElsewhere) {
        connectTo(name);
        m_role = Role::Second;
        return;
    }
    // The holder may end between a failed bind and the connect; a few rounds settle it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_listenFd = listenOn(name);
        if (m_listenFd >= 0) {
            m_role = Role::First;
            m_notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
            return;
        }
        if (errno != EADDRINUSE)
            break;
        const Holder holder = connectTo(name);
        if (lock == FolderLock::Taken && holder != Holder::Gone) {
            // The lock is ours, so whatever holds the name holds no memo of this folder.
            if (holder == Holder::Foreign)
                qWarning("velmora: another user holds this folder's name; the folder's lock "
                         "guards it");
            m_role = Role::First;
            return;
        }
        switch (holder) {
        case Holder::Ours:
        case Holder::Busy:
            // A memo that does not answer still holds the folder: a second one would
            // overwrite its text.
            m_role = Role::Second;
            return;
        case Holder::Foreign:
            // Someone else's socket under our name cannot speak for this folder.
            qWarning("velmora: another user holds this folder's name; running unguarded");
            m_role = Role::Unguarded;
            return;
        case Holder::Gone:
            break;
        }
    }
    m_role = lock == FolderLock::Taken ? Role::First : Role::Unguarded;
}

SingleInstance::~SingleInstance()
{
    delete m_notifier;
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::acceptPending()
{
    int fd;
    while ((fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        const bool sameUser = peerUid(fd) == ::geteuid();
        ::close(fd);
        // Only this user's own later start may bring the memo to the front.
        if (sameUser)
            emit anotherStarted();
    }
}
