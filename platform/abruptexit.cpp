#include "abruptexit.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct ExitHook
{
    std::function<void()> action;

    void runOnce()
    {
        if (action)
            std::exchange(action, {})();
    }

    ~ExitHook() { runOnce(); }
};

// Lives on the GUI thread: exit() destroys the calling thread's thread_local objects before it
// runs the atexit handlers and destroys the static ones (Qt's among them), in which an atexit
// handler registered now would find parts already gone.
ExitHook &guiThreadHook()
{
    thread_local ExitHook hook;
    return hook;
}

// Read by whichever thread reports the broken connection: with no action set, it need not wait.
std::atomic<bool> armed = false;
std::atomic<bool> waylandLossHandled = false;
std::atomic<QtMessageHandler> previousHandler = nullptr;

// How long the thread that saw the Wayland connection break holds back Qt's _exit() for the
// action on the GUI thread; a GUI thread stuck elsewhere must not keep a dead program alive.
constexpr int waylandLossWaitMs = 30'000;

void runBeforeWaylandExit()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !armed)
        return;
    // Both threads may see the connection break, each then ending the program: the GUI thread
    // runs the action before its own _exit(), whatever the other thread asked of it.
    if (QThread::currentThread() == app->thread()) {
        guiThreadHook().runOnce();
        return;
    }
    if (waylandLossHandled.exchange(true))
        return;
    // Qt's Wayland event thread: the GUI thread is still alive and runs its event loop, which
    // is where the memo may be read.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        app,
        [done] {
            guiThreadHook().runOnce();
            done->release();
        },
        Qt::QueuedConnection);
    done->tryAcquire(1, waylandLossWaitMs);
}

// Qt's Wayland client ends the program with _exit() right after one of these two warnings
// ("The Wayland connection broke. Did the Wayland compositor die?", "The Wayland connection
// experienced a fatal error: ..."); the warning is the one moment it leaves.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Another thread may warn between Qt taking this handler and handing back the one before.
    QtMessageHandler previous;
    while (!(previous = previousHandler.load()))
        QThread::yieldCurrentThread();
    previous(type, context, message);
    if (type == QtWarningMsg && message.startsWith(u"The Wayland connection "))
        runBeforeWaylandExit();
}

} // namespace

void OnAbruptExit(std::function<void()> action)
{
    static std::once_flag watching;
    std::call_once(watching, [] { previousHandler = qInstallMessageHandler(watchMessages); });
    armed = bool(action);
    guiThreadHook().action = std::move(action);
}
