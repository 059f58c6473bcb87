#pragma once

#include <QBasicTimer>
#include <QObject>

#include <functional>

// A timer with the Windows toolkit's rules, which QTimer does not keep: an interval of 0
// (or below) gives no ticks at all; setting the interval it already has leaves the running
// countdown alone; a new interval, or enabling, starts the countdown afresh.
class TTimer : public QObject
{
public:
    explicit TTimer(QObject *parent = nullptr) : QObject(parent) {}

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);
    // Whether a countdown is running (enabled with an interval above 0).
    bool IsTicking() const { return m_timer.isActive(); }

    std::function<void()> OnTimer;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void update();

    bool m_enabled = true;
    int m_interval = 1000;
    QBasicTimer m_timer;
};
