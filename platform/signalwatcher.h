#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread. The signal handler only
// writes a byte to a pipe; the callback runs from the event loop, so the normal shutdown
// (with its exit save) runs as for any other end. SIGPIPE is ignored from then on: a socket
// whose far end went fails its writes instead of ending the program unsaved.
class SignalWatcher : public QObject
{
public:
    explicit SignalWatcher(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~SignalWatcher() override;

private:
    void readSignal();

    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
