#pragma once

// Timer countdowns read and moved through the event dispatcher that runs them, so that a test
// sees a timer's rules without waiting for the clock.

#include <QAbstractEventDispatcher>

namespace Countdowns {

inline QAbstractEventDispatcher *dispatcher()
{
    return QAbstractEventDispatcher::instance();
}

// Brings the countdown `id` `ms` nearer its end without waiting. The dispatcher's clock cannot
// be moved, and a coarse countdown restarted a moment after it began ends at the same rounded
// time, so the countdown is registered again under its id with that much less left.
inline void age(QObject *owner, int id, int ms)
{
    const int left = dispatcher()->remainingTime(id);
    dispatcher()->unregisterTimer(id);
    dispatcher()->registerTimer(id, left - ms, Qt::PreciseTimer, owner);
}

} // namespace Countdowns
