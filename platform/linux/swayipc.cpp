#include "swayipc.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace SwayIpc {

namespace {

// Every message, both ways: the magic string, the payload's length and the message's type,
// both in the machine's own byte order, then the payload.
constexpr char Magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr size_t HeaderSize = sizeof Magic + 2 * sizeof(quint32);
// A tree of a few hundred windows is well below this; more is not sway answering.
constexpr quint32 LargestReply = 64 * 1024 * 1024;

class Socket
{
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool connectTo(const QByteArray &path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (m_fd < 0 || path.isEmpty() || size_t(path.size()) >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        // A local socket connects at once, or not at all when its listener's queue is full.
        return ::connect(m_fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    }

    bool send(const char *data, size_t size, const QDeadlineTimer &deadline)
    {
        while (size > 0) {
            const ssize_t sent = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (sent > 0) {
                data += sent;
                size -= size_t(sent);
            } else if (!retry(sent, POLLOUT, deadline)) {
                return false;
            }
        }
        return true;
    }

    bool receive(char *data, size_t size, const QDeadlineTimer &deadline)
    {
        while (size > 0) {
            const ssize_t got = ::recv(m_fd, data, size, 0);
            if (got > 0) {
                data += got;
                size -= size_t(got);
            } else if (!retry(got, POLLIN, deadline)) {
                return false; // an error, or sway closed the connection (0)
            }
        }
        return true;
    }

private:
    // After a send or receive that moved nothing: whether to try again, having waited until
    // the socket is ready for `events` where it was not.
    bool retry(ssize_t result, short events, const QDeadlineTimer &deadline)
    {
        if (result < 0 && errno == EINTR)
            return true;
        return result < 0 && errno == EAGAIN && wait(events, deadline);
    }

    bool wait(short events, const QDeadlineTimer &deadline)
    {
        pollfd entry{m_fd, events, 0};
        for (;;) {
            const qint64 left = deadline.remainingTime();
            if (left == 0)
                return false;
            const int ready = ::poll(&entry, 1, int(left));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR)
                return false;
        }
    }

    int m_fd;
};

QByteArray header(Message type, quint32 length)
{
    QByteArray bytes(Magic, sizeof Magic);
    const quint32 fields[] = {length, quint32(type)};
    bytes.append(reinterpret_cast<const char *>(fields), sizeof fields);
    return bytes;
}

// Looks through `node` and all it holds for the window `key` names: sets `found` to its
// container's id, and counts in `sameTitle` the native windows of the process that bear the
// title.
void find(const QJsonObject &node, const WindowKey &key, qint64 &found, int &sameTitle)
{
    if (node.value(u"pid").toInteger() == key.pid) {
        const qint64 x11Window = node.value(u"window").toInteger();
        if (key.x11Window != 0 && x11Window == qint64(key.x11Window)) {
            found = node.value(u"id").toInteger(-1);
        } else if (key.x11Window == 0 && x11Window == 0
                   && node.value(u"name").toString() == key.title) {
            found = node.value(u"id").toInteger(-1);
            ++sameTitle;
        }
    }
    for (const char16_t *children : {u"nodes", u"floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray())
            find(child.toObject(), key, found, sameTitle);
    }
}

} // namespace

QString socketPath()
{
    return qEnvironmentVariable("SWAYSOCK");
}

std::optional<QByteArray> request(const QString &socket, Message type, const QByteArray &payload,
                                  int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    Socket connection;
    if (!connection.connectTo(QFile::encodeName(socket)))
        return std::nullopt;
    const QByteArray message = header(type, quint32(payload.size())) + payload;
    if (!connection.send(message.constData(), size_t(message.size()), deadline))
        return std::nullopt;
    char replyHeader[HeaderSize];
    if (!connection.receive(replyHeader, sizeof replyHeader, deadline)
        || std::memcmp(replyHeader, Magic, sizeof Magic) != 0)
        return std::nullopt;
    quint32 fields[2];
    std::memcpy(fields, replyHeader + sizeof Magic, sizeof fields);
    const quint32 length = fields[0];
    if (fields[1] != quint32(type) || length > LargestReply)
        return std::nullopt;
    QByteArray reply(qsizetype(length), Qt::Uninitialized);
    if (!connection.receive(reply.data(), size_t(reply.size()), deadline))
        return std::nullopt;
    return reply;
}

qint64 containerOf(const QJsonObject &tree, const WindowKey &key)
{
    if (key.pid <= 0 || (key.x11Window == 0 && key.title.isEmpty()))
        return -1;
    qint64 found = -1;
    int sameTitle = 0;
    find(tree, key, found, sameTitle);
    return sameTitle > 1 ? -1 : found;
}

bool commandsSucceeded(const QByteArray &reply)
{
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    if (results.isEmpty())
        return false;
    for (const QJsonValue result : results) {
        if (!result.toObject().value(u"success").toBool())
            return false;
    }
    return true;
}

} // namespace SwayIpc
