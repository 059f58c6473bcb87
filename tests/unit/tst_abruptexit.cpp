#include "abruptexit.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>

// Qt's Wayland client warns, then ends the program with _exit(), from its event thread or
// from the GUI thread. These tests give the same warning from both and look at what runs
// where; the process is not ended.
class TestAbruptExit : public QObject
{
    Q_OBJECT

private slots:
    void otherWarningsRunNothing();
    void withNoActionTheWarningDoesNotWait();
    void theEventThreadsWarningWaitsForTheActionOnTheGuiThread();
    void theGuiThreadRunsTheActionAtOnceAndOnce();
    void cleanup() { OnAbruptExit({}); }
};

namespace {

constexpr auto connectionBroke = "The Wayland connection broke. Did the Wayland compositor die?";

// Gives `message` as a warning from a thread of its own while the GUI thread's event loop
// runs, and says whether the warning returned before `timeoutMs`.
bool warnFromAnotherThread(const char *message, int timeoutMs = 5000)
{
    std::atomic<bool> returned = false;
    QThread *thread = QThread::create([&] {
        qWarning("%s", message);
        returned = true;
    });
    thread->start();
    const bool inTime = QTest::qWaitFor([&] { return returned.load(); }, timeoutMs);
    thread->wait();
    delete thread;
    return inTime;
}

} // namespace

void TestAbruptExit::otherWarningsRunNothing()
{
    int runs = 0;
    OnAbruptExit([&] { ++runs; });
    QTest::ignoreMessage(QtWarningMsg, "The X11 connection broke (error 1). Did the X11 server die?");
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    QVERIFY(warnFromAnotherThread("Some other warning"));
    QCOMPARE(runs, 0);
}

void TestAbruptExit::withNoActionTheWarningDoesNotWait()
{
    OnAbruptExit([] {});
    OnAbruptExit({});
    // Well below the 30 s the event thread would otherwise hold Qt's _exit() back.
    QVERIFY(warnFromAnotherThread(connectionBroke, 5000));
}

void TestAbruptExit::theEventThreadsWarningWaitsForTheActionOnTheGuiThread()
{
    QThread *ranOn = nullptr;
    std::atomic<bool> finished = false;
    OnAbruptExit([&] {
        ranOn = QThread::currentThread();
        // A save that takes a while: the warning's thread must still be waiting.
        QThread::msleep(300);
        finished = true;
    });
    std::atomic<bool> finishedWhenTheWarningReturned = false;
    QThread *thread = QThread::create([&] {
        qWarning("%s", connectionBroke);
        finishedWhenTheWarningReturned = finished.load();
    });
    thread->start();
    QVERIFY(QTest::qWaitFor([&] { return thread->isFinished(); }, 5000));
    delete thread;
    QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    QVERIFY(finishedWhenTheWarningReturned);
}

void TestAbruptExit::theGuiThreadRunsTheActionAtOnceAndOnce()
{
    // After the event thread has had its turn (above), the GUI thread's own warning still
    // runs a new action, without an event loop, and a second warning runs nothing more.
    int runs = 0;
    OnAbruptExit([&] { ++runs; });
    qWarning("%s", connectionBroke);
    QCOMPARE(runs, 1);
    qWarning("The Wayland connection experienced a fatal error: Broken pipe");
    QCOMPARE(runs, 1);
}

QTEST_GUILESS_MAIN(TestAbruptExit)
#include "tst_abruptexit.moc"
