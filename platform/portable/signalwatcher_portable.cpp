#include "signalwatcher.h"

// Without POSIX signals there is nothing to watch: the session's end still reaches the program
// through the session manager.
SignalWatcher::SignalWatcher(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::readSignal() {}
