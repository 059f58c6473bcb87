// sway's command socket as the memo uses it: one message out, its reply back, within a time,
// and the memo's own window found in sway's tree.
#include "linux/swayipc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace SwayIpc;

namespace {

// A stand-in for sway: listens at a path and serves one connection with `serve`, on a thread.
class FakeSway
{
public:
    using Serve = std::function<void(int connection)>;

    FakeSway(const QString &path, Serve serve) : m_path(path)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        ::unlink(name.constData());
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        const auto *address = reinterpret_cast<const sockaddr *>(&addr);
        m_listening = ::bind(m_listener, address, sizeof addr) == 0 && ::listen(m_listener, 1) == 0;
        m_thread = std::thread([this, serve] {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection >= 0) {
                serve(connection);
                ::close(connection);
            }
        });
    }
    ~FakeSway()
    {
        // Ends an accept that no client came to.
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_path).constData());
    }
    bool listening() const { return m_listening; }

private:
    QString m_path;
    int m_listener = -1;
    bool m_listening = false;
    std::thread m_thread;
};

bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

QByteArray message(quint32 type, const QByteArray &payload, const char *magic = "i3-ipc")
{
    QByteArray bytes(magic, 6);
    const quint32 fields[] = {quint32(payload.size()), type};
    bytes.append(reinterpret_cast<const char *>(fields), sizeof fields);
    return bytes + payload;
}

// What the client sent: its type and payload.
struct Received
{
    quint32 type = ~0u;
    QByteArray payload;
};

Received receiveMessage(int fd)
{
    char header[14];
    Received received;
    if (!readAll(fd, header, sizeof header) || std::memcmp(header, "i3-ipc", 6) != 0)
        return received;
    quint32 fields[2];
    std::memcpy(fields, header + 6, sizeof fields);
    const quint32 length = fields[0];
    QByteArray payload(qsizetype(length), '\0');
    if (readAll(fd, payload.data(), size_t(payload.size())))
        received = {fields[1], payload};
    return received;
}

void sendAll(int fd, const QByteArray &bytes)
{
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Two workspaces: the memo through Xwayland (pid 40, X11 window 77) floating on the first, a
// window of another X server's with the same X11 id on the second, native windows of the
// process (pid 41) tiled and floating.
const char *const Tree = R"({"id": 1, "type": "root", "nodes": [
  {"id": 2, "type": "output", "nodes": [
    {"id": 3, "type": "workspace", "name": "1", "nodes": [
      {"id": 10, "type": "con", "name": "Zendory", "pid": 41, "window": null},
      {"id": 11, "type": "con", "name": "【 設定パネル 】", "pid": 41, "window": null}
    ], "floating_nodes": [
      {"id": 12, "type": "floating_con", "name": "Zendory", "pid": 40, "window": 77},
      {"id": 13, "type": "floating_con", "name": "another", "pid": 50, "window": 78}
    ]},
    {"id": 4, "type": "workspace", "name": "2", "nodes": [], "floating_nodes": [
      {"id": 14, "type": "floating_con", "name": "elsewhere", "pid": 60, "window": 77},
      {"id": 15, "type": "floating_con", "name": "Zendory", "pid": 42, "window": null},
      {"id": 16, "type": "floating_con", "name": "Zendory", "pid": 42}
    ]}
  ]}
]})";

} // namespace

class TestSwayIpc : public QObject
{
    Q_OBJECT

private slots:
    void findsTheX11WindowOfTheProcess();
    void findsANativeWindowByItsTitle();
    void leavesATitleTwoNativeWindowsBear();
    void repliesTellWhetherEveryCommandSucceeded();
    void sendsTheMessageAndReturnsTheReply();
    void aSwayThatDoesNotAnswerIsLeftInTime();
    void whatIsNotSwaysReplyIsNone();

private:
    QString socketPath() const { return m_dir.filePath(u"sway-ipc.sock"_s); }
    QTemporaryDir m_dir;
};

void TestSwayIpc::findsTheX11WindowOfTheProcess()
{
    const QJsonObject tree = json(Tree);
    QCOMPARE(containerOf(tree, {40, 77, {}}), 12);
    // The same X11 id in another process (another X server's window) is not the memo's.
    QCOMPARE(containerOf(tree, {60, 77, {}}), 14);
    QCOMPARE(containerOf(tree, {41, 77, {}}), -1);
    QCOMPARE(containerOf(tree, {40, 78, {}}), -1);
    QCOMPARE(containerOf(tree, {0, 77, {}}), -1);
    QCOMPARE(containerOf(QJsonObject(), {40, 77, {}}), -1);
}

void TestSwayIpc::findsANativeWindowByItsTitle()
{
    const QJsonObject tree = json(Tree);
    QCOMPARE(containerOf(tree, {41, 0, u"Zendory"_s}), 10);
    QCOMPARE(containerOf(tree, {41, 0, u"【 設定パネル 】"_s}), 11);
    QCOMPARE(containerOf(tree, {41, 0, u"Zendor"_s}), -1);
    QCOMPARE(containerOf(tree, {41, 0, {}}), -1);
    // An X11 window of the process with the title is not a native one.
    QCOMPARE(containerOf(tree, {40, 0, u"Zendory"_s}), -1);
}

void TestSwayIpc::leavesATitleTwoNativeWindowsBear()
{
    QCOMPARE(containerOf(json(Tree), {42, 0, u"Zendory"_s}), -1);
}

void TestSwayIpc::repliesTellWhetherEveryCommandSucceeded()
{
    QVERIFY(commandsSucceeded(R"([{"success": true}])"));
    QVERIFY(commandsSucceeded(R"([{"success": true}, {"success": true}])"));
    QVERIFY(!commandsSucceeded(
        R"([{"success": true}, {"success": false, "error": "No matching node."}])"));
    QVERIFY(!commandsSucceeded("[]"));
    QVERIFY(!commandsSucceeded(R"({"success": true})"));
    QVERIFY(!commandsSucceeded(""));
}

void TestSwayIpc::sendsTheMessageAndReturnsTheReply()
{
    Received received;
    const QByteArray answer = R"([{"success": true}])";
    std::optional<QByteArray> reply;
    {
        FakeSway sway(socketPath(), [&](int fd) {
            received = receiveMessage(fd);
            // Sent in two pieces, as a busy compositor may.
            const QByteArray whole = message(0, answer);
            sendAll(fd, whole.left(9));
            sendAll(fd, whole.mid(9));
        });
        QVERIFY(sway.listening());
        reply = request(socketPath(), Message::RunCommand, "[con_id=12] focus");
    }
    QCOMPARE(received.type, 0u);
    QCOMPARE(received.payload, QByteArray("[con_id=12] focus"));
    QVERIFY(reply.has_value());
    QCOMPARE(*reply, answer);

    {
        FakeSway sway(socketPath(), [&](int fd) {
            received = receiveMessage(fd);
            sendAll(fd, message(4, Tree));
        });
        reply = request(socketPath(), Message::GetTree, {});
    }
    QCOMPARE(received.type, 4u);
    QCOMPARE(received.payload, QByteArray());
    QVERIFY(reply.has_value());
    QCOMPARE(containerOf(QJsonDocument::fromJson(*reply).object(), {40, 77, {}}), 12);
}

void TestSwayIpc::aSwayThatDoesNotAnswerIsLeftInTime()
{
    bool answered = false;
    QElapsedTimer waited;
    {
        FakeSway sway(socketPath(), [&](int fd) {
            receiveMessage(fd);
            // Holds the connection without a reply until the client has given up and closed it.
            char byte;
            answered = ::recv(fd, &byte, 1, 0) > 0;
        });
        waited.start();
        QVERIFY(!request(socketPath(), Message::GetTree, {}, 300).has_value());
    }
    QVERIFY(!answered);
    // The time is the client's own limit, not how long a stuck sway holds on: well above 300 ms
    // would be an unbounded wait, whatever the machine's load.
    QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
    QVERIFY2(waited.elapsed() < 30000, qPrintable(QString::number(waited.elapsed())));
    // No one listening at all.
    QVERIFY(!request(m_dir.filePath(u"none.sock"_s), Message::GetTree, {}).has_value());
    QVERIFY(!request(QString(), Message::GetTree, {}).has_value());
}

void TestSwayIpc::whatIsNotSwaysReplyIsNone()
{
    const QList<QByteArray> replies = {
        message(4, "{}", "i4-ipc"), // another protocol
        message(0, "{}"),           // the reply to another message
        message(4, "{}").left(12),  // cut short: sway went away
    };
    for (const QByteArray &bytes : replies) {
        std::optional<QByteArray> reply;
        {
            FakeSway sway(socketPath(), [&](int fd) {
                receiveMessage(fd);
                sendAll(fd, bytes);
            });
            reply = request(socketPath(), Message::GetTree, {});
        }
        QVERIFY(!reply.has_value());
    }
}

QTEST_GUILESS_MAIN(TestSwayIpc)
#include "tst_swayipc.moc"
