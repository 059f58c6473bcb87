/*
 * Both setters pass real changes to update(), which alone starts and stops the countdown whose
 * ticks reach OnTimer.
 */
#include "timer.h"

#include <QTimerEvent>

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    update();
}

void TTimer::update()
{
    // Stopped first, so that disabling or an interval of 0 leaves nothing running.
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval, Qt::CoarseTimer, this);
}

void TTimer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    if (OnTimer)
        OnTimer();
}
