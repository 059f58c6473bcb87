/*
 * Checks that one memo at a time holds a folder, by starting several SingleInstance objects and
 * comparing their roles. The first on a folder gets the role First and later ones Second, while
 * the first reports them through anotherStarted once its event loop runs. Plain cases keep the
 * objects in one process; those about other users fork a child that gives up root, and pipes put
 * the steps of both processes in order. Cases that need root or a bind mount are skipped where the
 * system refuses them.
 */
#include "singleinstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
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
    void oneFolderByAnyPath_data();
    void oneFolderByAnyPath();
    void rootAndTheUserShareOneFolder_data();
    void rootAndTheUserShareOneFolder();

private:
    // Shared by the tests, so each one takes a subfolder name of its own; an instance from one
    // test then cannot hold the folder of another.
    QTemporaryDir m_dir;
};

void TestSingleInstance::socketNameTellsFoldersAndUsersApart()
{
    // The reference name. A trailing slash or a "." in the path must not change it, but a capital
    // letter or another user id must.
    const QByteArray name = SingleInstance::socketName(u"/home/a/velmora"_s, 1000);
    QCOMPARE(SingleInstance::socketName(u"/home/a/velmora/"_s, 1000), name);
    QCOMPARE(SingleInstance::socketName(u"/home/a/./velmora"_s, 1000), name);
    QVERIFY(SingleInstance::socketName(u"/home/a/Velmora"_s, 1000) != name);
    QVERIFY(SingleInstance::socketName(u"/home/a/velmora"_s, 1001) != name);
    // A long folder path still gives a name that fits an AF_UNIX address.
    const QString deep = u"/x"_s.repeated(200) + u"/メモ"_s;
    // 4294967294 has ten digits, as many as a 32-bit user id can have. The comparison is strict
    // because an abstract address puts a zero byte before the name, and that byte needs room in
    // sun_path too.
    QVERIFY(SingleInstance::socketName(deep, 4294967294u).size() < int(sizeof(sockaddr_un::sun_path)));
}

void TestSingleInstance::secondStartInTheSameFolderIsToldOff()
{
    const QString folder = m_dir.filePath(u"same"_s);
    SingleInstance first(folder);
    QCOMPARE(first.role(), SingleInstance::Role::First);
    // The spy has to be connected before the second start, or it could miss the signal.
    QSignalSpy started(&first, &SingleInstance::anotherStarted);

    SingleInstance second(folder);
    QCOMPARE(second.role(), SingleInstance::Role::Second);
    // Waiting runs the event loop, without which the first instance would not notice the
    // connection.
    QVERIFY(started.wait(2000));
    SingleInstance third(folder);
    QCOMPARE(third.role(), SingleInstance::Role::Second);
    // The count goes on from the second start, so 2 means one signal for each later start.
    QTRY_COMPARE(started.count(), 2);
}

void TestSingleInstance::otherFoldersRunSideBySide()
{
    // Both objects are alive at the same time; otherwise two First roles would prove nothing.
    SingleInstance a(m_dir.filePath(u"a"_s));
    SingleInstance b(m_dir.filePath(u"b"_s));
    QCOMPARE(a.role(), SingleInstance::Role::First);
    QCOMPARE(b.role(), SingleInstance::Role::First);
}

void TestSingleInstance::theNameIsFreeAgainOnceTheFirstEnds()
{
    const QString folder = m_dir.filePath(u"again"_s);
    {
        // The inner block destroys the first instance before the next one starts.
        SingleInstance first(folder);
        QCOMPARE(first.role(), SingleInstance::Role::First);
    }
    SingleInstance next(folder);
    QCOMPARE(next.role(), SingleInstance::Role::First);
}

void TestSingleInstance::aMemoThatDoesNotAnswerStillHoldsTheFolder()
{
    const QString folder = m_dir.filePath(u"busy"_s);
    // All starts share this one thread. A later start that waited for an answer would therefore
    // wait for good, as the thread that should answer is the one waiting.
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
        // The group is changed first, because a process that has given up root may no longer
        // change its group. The child leaves through _exit, so destructors of objects copied from
        // the parent, such as the temporary folder, do not run in it.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 101 marks a child that did not exit by itself, and 100 one that could not change user. Both
    // differ from the 0 or 1 that the connecting body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// The abstract address of NAME and its length.
socklen_t abstractAddress(sockaddr_un &addr, const QByteArray &name)
{
    // Clearing the structure also leaves sun_path[0] at zero, which on Linux marks an abstract
    // name that has no file.
    addr = {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    // The length must end exactly with the name, since in an abstract address trailing zeros would
    // count as part of it. A name of 20 bytes gives the offset of sun_path plus 21.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
}

void TestSingleInstance::anotherUserNeitherRaisesNorHoldsTheMemo()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const QString folder = m_dir.filePath(u"shared"_s);
    QVERIFY(QDir().mkpath(folder));
    // The name is made for the user running the test, so the child, though another user, aims at
    // the very socket this process uses.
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
                     // Exit code 0 proves that the connection was made; without that, the silence
                     // checked below would mean nothing.
                     return ::connect(fd, address, length) == 0 ? 0 : 1;
                 }),
                 0);
        // Runs the event loop for a while so that the first instance can deal with the connection
        // before the count is read.
        QTest::qWait(200);
        QCOMPARE(started.count(), 0);
    }

    // Another user squatting on our name can neither make the memo end nor switch the guard
    // off: the folder's lock holds it, and a second start of ours is told off all the same.
    int bound[2];
    QVERIFY(::pipe(bound) == 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding and listening follow the change of user, so the name is held by user 65534 and
        // not by root.
        if (::setresuid(65534, 65534, 65534) != 0 || ::bind(fd, address, length) != 0
            || ::listen(fd, 1) != 0)
            ::_exit(1);
        // Sent after listen, so once the parent has read the byte the name is taken. The child
        // then sleeps in pause, keeping the name until it is killed.
        [[maybe_unused]] const ssize_t n = ::write(bound[1], "b", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    const bool squatting = ::read(bound[0], &byte, 1) == 1;
    {
        // The message has to be announced before the instance that logs it is created.
        if (squatting)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"another user"_s));
        SingleInstance mine(folder);
        // The role is kept in a variable and judged after the squatter is gone, because a failing
        // check returns at once and would leave the child running.
        const SingleInstance::Role second = SingleInstance(folder).role();
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
        QVERIFY(squatting);
        QCOMPARE(mine.role(), SingleInstance::Role::First);
        QCOMPARE(second, SingleInstance::Role::Second);
    }
    ::close(bound[0]);
    ::close(bound[1]);
}

void TestSingleInstance::oneFolderByAnyPath_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("a symbolic link to it") << u"link"_s;
    QTest::newRow("a path through a subfolder and back") << u"dotdot"_s;
    QTest::newRow("a bind mount of it") << u"bind"_s;
}

// The folder itself is held, not its path.
void TestSingleInstance::oneFolderByAnyPath()
{
    QFETCH(QString, way);
    // The row's word is part of both names, so the three rows do not meet in the shared temporary
    // folder.
    const QString folder = m_dir.filePath(u"by-path-"_s + way);
    const QString other = m_dir.filePath(u"other-"_s + way);
    QVERIFY(QDir().mkpath(folder));
    QString path = other;
    bool mounted = false;
    if (way == u"link"_s) {
        QVERIFY(QFile::link(folder, other));
    } else if (way == u"dotdot"_s) {
        QVERIFY(QDir().mkpath(folder + u"/sub"_s));
        // The subfolder was created first because the system can resolve ".." only through a
        // folder that exists.
        path = folder + u"/sub/.."_s;
    } else {
        QVERIFY(QDir().mkpath(other));
        // A bind mount shows the same folder under a second path with no link to follow, so
        // resolving both paths would still give two different ones.
        if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(other).constData(),
                    nullptr, MS_BIND, nullptr)
            != 0)
            QSKIP("needs root (and a mount namespace that allows it) for a bind mount");
        mounted = true;
    }
    {
        // The block ends both instances before the unmount, which fails while something under the
        // mount is in use.
        SingleInstance first(folder);
        QCOMPARE(first.role(), SingleInstance::Role::First);
        QCOMPARE(SingleInstance(path).role(), SingleInstance::Role::Second);
    }
    if (mounted)
        QCOMPARE(::umount(QFile::encodeName(other).constData()), 0);
}

void TestSingleInstance::rootAndTheUserShareOneFolder_data()
{
    QTest::addColumn<bool>("rootFirst");
    QTest::newRow("root first, then the user") << true;
    QTest::newRow("the user first, then root") << false;
}

// Root and the folder's owner on one folder: one memo, whichever starts first.
void TestSingleInstance::rootAndTheUserShareOneFolder()
{
    QFETCH(bool, rootFirst);
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    const QString folder = m_dir.filePath(rootFirst ? u"root-first"_s : u"user-first"_s);
    QVERIFY(QDir().mkpath(folder));
    // QTemporaryDir creates its folder for the owner alone, so without this user 65534 could not
    // reach the subfolder.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);

    if (rootFirst) {
        SingleInstance root(folder);
        QCOMPARE(root.role(), SingleInstance::Role::First);
        // The role travels back as the child's exit code.
        QCOMPARE(runAsNobody([&] { return int(SingleInstance(folder).role()); }),
                 int(SingleInstance::Role::Second));
        return;
    }
    // The user's memo runs in a child until root's start has been judged.
    int ready[2];
    int done[2];
    // One pipe carries the user's role to this process, the other tells the child that it may end.
    QVERIFY(::pipe(ready) == 0 && ::pipe(done) == 0);
    const pid_t user = ::fork();
    if (user == 0) {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(100);
        SingleInstance mine(folder);
        const char role = char(mine.role());
        [[maybe_unused]] ssize_t n = ::write(ready[1], &role, 1);
        char byte;
        // Blocks until the parent writes, which keeps the child's instance alive while root makes
        // its start.
        n = ::read(done[0], &byte, 1);
        ::_exit(0);
    }
    char userRole = -1;
    // Reading first makes sure that the user's instance exists before root tries the folder.
    QCOMPARE(::read(ready[0], &userRole, 1), ssize_t(1));
    const SingleInstance::Role rootRole = SingleInstance(folder).role();
    // The child is released and reaped before the roles are compared, so a wrong role leaves no
    // process behind.
    [[maybe_unused]] const ssize_t n = ::write(done[1], "x", 1);
    ::waitpid(user, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    QCOMPARE(int(userRole), int(SingleInstance::Role::First));
    QCOMPARE(rootRole, SingleInstance::Role::Second);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
