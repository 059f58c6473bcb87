/*
 * Posts add up while a single-shot timer runs; its timeout hands the totals to OnNotice and
 * restarts the gap clock.
 */
#include "noticegate.h"

#include <algorithm>

TNoticeGate::TNoticeGate(int quietMs, int minGapMs, QObject *parent)
    : QObject(parent), m_quietMs(quietMs), m_minGapMs(minGapMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TNoticeGate::Tell);
}

void TNoticeGate::Post(bool conflicted)
{
    ++m_changes;
    m_conflicted |= conflicted;
    // Not restarted, so steady changes cannot keep putting the notice off.
    if (m_timer.isActive())
        return;
    qint64 delay = m_quietMs;
    // With a gap of 5000, 2000 ms after a tell, this waits at least 3000.
    if (m_sinceTold.isValid())
        delay = std::max(delay, m_minGapMs - m_sinceTold.elapsed());
    m_timer.start(int(delay));
}

void TNoticeGate::Tell()
{
    // Cleared before OnNotice runs, so a Post from inside it counts towards the next notice.
    const int changes = std::exchange(m_changes, 0);
    const bool conflicted = std::exchange(m_conflicted, false);
    m_sinceTold.start();
    if (changes > 0 && OnNotice)
        OnNotice(changes, conflicted);
}
