#include "signalwatcher.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeFds[2] = {-1, -1};
constexpr std::array watchedSignals{SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(std::function<void(int)> onSignalCallback, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignalCallback))
{
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : watchedSignals)
        ::sigaction(signal, &action, nullptr);
    // A write to a socket whose far end is gone (the X server's, when the session ends under
    // the program) fails with EPIPE, which the toolkit takes for the end of the window system
    // and ends the program through the save at its end; SIGPIPE would end it on the spot,
    // with nothing saved. Left so for the program's whole life.
    ::signal(SIGPIPE, SIG_IGN);
}

SignalWatcher::~SignalWatcher()
{
    for (int signal : watchedSignals)
        ::signal(signal, SIG_DFL);
}

void SignalWatcher::readSignal()
{
    char byte = 0;
    // The pipe does not block, so read() fails once it is empty and ends the loop.
    while (::read(pipeFds[0], &byte, 1) == 1)
        if (m_onSignal)
            m_onSignal(byte);
}
