// The autosave timer's rules, read off the event dispatcher that runs its countdown: whether
// there is one, its interval, and how much of it is left. Ticks are delivered by hand, as the
// dispatcher delivers them, so no test waits for the clock.
#include "timer.h"

#include "../support/countdowns.h"

#include <QBasicTimer>
#include <QTest>

using Countdowns::age;
using Countdowns::dispatcher;

namespace {

QList<QAbstractEventDispatcher::TimerInfo> countdownsOf(TTimer &timer)
{
    return dispatcher()->registeredTimers(&timer);
}

// One end of the countdown `id`, as the dispatcher reports it.
void tick(TTimer &timer, int id)
{
    QTimerEvent event(id);
    QCoreApplication::sendEvent(&timer, &event);
}

} // namespace

class TestTimer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void zeroOrNegativeIntervalNeverTicks_data();
    void zeroOrNegativeIntervalNeverTicks();
    void disabledNeverTicks();
    void enabledTicksRepeatedly();
    void sameIntervalLeavesCountdownAlone();
    void restartsCountdown_data();
    void restartsCountdown();

private:
    int m_ticks = 0;
};

void TestTimer::init()
{
    m_ticks = 0;
}

void TestTimer::zeroOrNegativeIntervalNeverTicks_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1000;
}

// QTimer would tick at every pass of the event loop with 0; this one runs no countdown at all.
void TestTimer::zeroOrNegativeIntervalNeverTicks()
{
    QFETCH(int, interval);

    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetInterval(interval);
    timer.SetEnabled(true);
    QVERIFY(!timer.IsTicking());
    QVERIFY(countdownsOf(timer).isEmpty());

    // Enabling again, or setting the same 0 again, starts nothing either.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    timer.SetInterval(interval);
    QVERIFY(!timer.IsTicking());
    QVERIFY(countdownsOf(timer).isEmpty());
    // A pass of the event loop delivers any countdown of 0, however it was started.
    QCoreApplication::processEvents();
    QCOMPARE(m_ticks, 0);
}

void TestTimer::disabledNeverTicks()
{
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(20);
    QVERIFY(!timer.IsTicking());
    QVERIFY(countdownsOf(timer).isEmpty());
}

void TestTimer::enabledTicksRepeatedly()
{
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(20);
    timer.SetEnabled(true);
    QVERIFY(timer.IsTicking());
    const auto countdowns = countdownsOf(timer);
    QCOMPARE(countdowns.size(), 1);
    QCOMPARE(countdowns.first().interval, 20);

    // Every end of the countdown ticks, and the countdown goes on after each.
    const int id = countdowns.first().timerId;
    for (int ticks = 1; ticks <= 3; ++ticks) {
        tick(timer, id);
        QCOMPARE(m_ticks, ticks);
    }
    QVERIFY(timer.IsTicking());
    QCOMPARE(countdownsOf(timer).size(), 1);

    // Disabled, the countdown is gone, and an end of it already on its way does not tick.
    timer.SetEnabled(false);
    QVERIFY(!timer.IsTicking());
    QVERIFY(countdownsOf(timer).isEmpty());
    tick(timer, id);
    QCOMPARE(m_ticks, 3);
}

// Setting the interval the timer already has, halfway through a countdown, does not push
// the next tick back: it comes when the first countdown ends.
void TestTimer::sameIntervalLeavesCountdownAlone()
{
    constexpr int interval = 10 * 1000;
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(interval);
    timer.SetEnabled(true);
    QCOMPARE(countdownsOf(timer).size(), 1);
    const int id = countdownsOf(timer).first().timerId;

    age(&timer, id, interval / 2);
    const int left = dispatcher()->remainingTime(id);
    timer.SetInterval(interval);

    const auto countdowns = countdownsOf(timer);
    QCOMPARE(countdowns.size(), 1);
    // A countdown started afresh would have about 10 s left again.
    QVERIFY2(dispatcher()->remainingTime(countdowns.first().timerId) <= left,
             "the countdown was restarted by setting the same interval");
    QCOMPARE(m_ticks, 0);
}

void TestTimer::restartsCountdown_data()
{
    QTest::addColumn<bool>("enableAgain");
    QTest::addColumn<int>("interval");
    QTest::newRow("new interval") << false << 15 * 1000;
    QTest::newRow("enabled again") << true << 10 * 1000;
}

// A different interval, or enabling after disabling, starts the countdown afresh from that
// moment, halfway through the one that ran.
void TestTimer::restartsCountdown()
{
    QFETCH(bool, enableAgain);
    QFETCH(int, interval);

    constexpr int first = 10 * 1000;
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(first);
    timer.SetEnabled(true);
    QCOMPARE(countdownsOf(timer).size(), 1);
    const QAbstractEventDispatcher::TimerInfo running = countdownsOf(timer).first();
    age(&timer, running.timerId, first / 2);

    // What a countdown started at the change would have left: one of the same length and kind
    // started just before it, which ends no later (a coarse countdown's end is rounded, the
    // same way for both).
    QObject elsewhere;
    QBasicTimer startedNow;
    startedNow.start(interval, running.timerType, &elsewhere);
    if (enableAgain) {
        timer.SetEnabled(false);
        QVERIFY(countdownsOf(timer).isEmpty());
        timer.SetEnabled(true);
    } else {
        timer.SetInterval(interval);
    }

    const auto countdowns = countdownsOf(timer);
    QCOMPARE(countdowns.size(), 1);
    QCOMPARE(countdowns.first().interval, interval);
    // Read first, so a slow machine only makes the restarted countdown look longer.
    const int left = dispatcher()->remainingTime(countdowns.first().timerId);
    QVERIFY2(left >= dispatcher()->remainingTime(startedNow.timerId()),
             "the countdown did not start afresh at the change");
    QCOMPARE(m_ticks, 0);
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
