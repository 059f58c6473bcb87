#include "singleinstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void socketNameTellsFoldersAndUsersApart();
    void secondStartInTheSameFolderIsToldOff();
    void otherFoldersRunSideBySide();
    void theNameIsFreeAgainOnceTheFirstEnds();
    void aMemoThatDoesNotAnswerStillHoldsTheFolder();
    void anotherUserNeitherRaisesNorHoldsTheMemo();

private:
    QTemporaryDir m_dir;
};

void TestSingleInstance::socketNameTellsFoldersAndUsersApart()
{
    const QByteArray name = SingleInstance::socketName(u"/home/a/velmora"_s, 1000);
    QCOMPARE(SingleInstance::socketName(u"/home/a/velmora/"_s, 1000), name);
    QCOMPARE(SingleInstance::socketName(u"/home/a/./velmora"_s, 1000), name);
    QVERIFY(SingleInstance::socketName(u"/home/a/Velmora"_s, 1000) != name);
    QVERIFY(SingleInstance::socketName(u"/home/a/velmora"_s, 1001) != name);
    // A long folder path still gives a name that fits an AF_UNIX address.
    const QString deep = u"/x"_s.repeated(200) + u"/メモ"_s;
    QVERIFY(SingleInstance::socketName(deep, 4294967294u).size() < int(sizeof(sockaddr_un::sun_path)));
}

void TestSingleInstance::secondStartInTheSameFolderIsToldOff()
{
    const QString folder = m_dir.filePath(u"same"_s);
    SingleInstance first(folder);
    QCOMPARE(first.role(), SingleInstance::Role::First);
    QSignalSpy started(&first, &SingleInstance::anotherStarted);

    SingleInstance second(folder);
    QCOMPARE(second.role(), SingleInstance::Role::Second);
    QVERIFY(started.wait(2000));
    SingleInstance third(folder);
    QCOMPARE(third.role(), SingleInstance::Role::Second);
    QTRY_COMPARE(started.count(), 2);
}

void TestSingleInstance::otherFoldersRunSideBySide()
{
    SingleInstance a(m_dir.filePath(u"a"_s));
    SingleInstance b(m_dir.filePath(u"b"_s));
    QCOMPARE(a.role(), SingleInstance::Role::First);
    QCOMPARE(b.role(), SingleInstance::Role::First);
}

void TestSingleInstance::theNameIsFreeAgainOnceTheFirstEnds()
{
    const QString folder = m_dir.filePath(u"again"_s);
    {
        SingleInstance first(folder);
        QCOMPARE(first.role(), SingleInstance::Role::First);
    }
    SingleInstance next(folder);
    QCOMPARE(next.role(), SingleInstance::Role::First);
}

void TestSingleInstance::aMemoThatDoesNotAnswerStillHoldsTheFolder()
{
    const QString folder = m_dir.filePath(u"busy"_s);
    SingleInstance first(folder);
    QSignalSpy started(&first, &SingleInstance::anotherStarted);
    // Without the event loop the first takes no connection: its queue fills, and the later
    // starts must neither wait for it nor run beside it.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(SingleInstance(folder).role(), SingleInstance::Role::Second);
    // Once it answers, it comes to the front for those it took.
    QVERIFY(started.wait(2000));
}

// Runs BODY in a child process as the user "nobody"; its exit code.
template<typename Body>
int runAsNobody(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// The abstract address of NAME and its length.
socklen_t abstractAddress(sockaddr_un &addr, const QByteArray &name)
{
    addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
}

void TestSingleInstance::anotherUserNeitherRaisesNorHoldsTheMemo()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const QString folder = m_dir.filePath(u"shared"_s);
    const QByteArray name = SingleInstance::socketName(folder, ::geteuid());

    sockaddr_un addr;
    const socklen_t length = abstractAddress(addr, name);
    const auto *address = reinterpret_cast<const sockaddr *>(&addr);

    // Another user's connection to our socket brings nothing to the front.
    {
        SingleInstance first(folder);
        QSignalSpy started(&first, &SingleInstance::anotherStarted);
        QCOMPARE(runAsNobody([&] {
                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                     return ::connect(fd, address, length) == 0 ? 0 : 1;
                 }),
                 0);
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
    }

    // Another user squatting on our name cannot make the memo end: it runs unguarded.
    int bound[2];
    QVERIFY(::pipe(bound) == 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::setresuid(65534, 65534, 65534) != 0 || ::bind(fd, address, length) != 0
            || ::listen(fd, 1) != 0)
            ::_exit(1);
        [[maybe_unused]] const ssize_t n = ::write(bound[1], "b", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    const bool squatting = ::read(bound[0], &byte, 1) == 1;
    {
        if (squatting)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"another user"_s));
        SingleInstance mine(folder);
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
        QVERIFY(squatting);
        QCOMPARE(mine.role(), SingleInstance::Role::Unguarded);
    }
    ::close(bound[0]);
    ::close(bound[1]);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
