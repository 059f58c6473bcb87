// The autosave timer's rules. Waits are generous and one-sided where they can be: a late tick
// (a busy machine) never fails a test that only needs "no tick yet".
#include "timer.h"

#include <QElapsedTimer>
#include <QTest>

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
    void newIntervalRestartsCountdown();

private:
    // Waits until `ms` after `since`, processing events.
    static void waitUntil(const QElapsedTimer &since, qint64 ms);

    int m_ticks = 0;
};

void TestTimer::init()
{
    m_ticks = 0;
}

void TestTimer::waitUntil(const QElapsedTimer &since, qint64 ms)
{
    const qint64 left = ms - since.elapsed();
    if (left > 0)
        QTest::qWait(int(left));
}

void TestTimer::zeroOrNegativeIntervalNeverTicks_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1000;
}

// QTimer would tick at every pass of the event loop with 0; this one never does.
void TestTimer::zeroOrNegativeIntervalNeverTicks()
{
    QFETCH(int, interval);

    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetInterval(interval);
    timer.SetEnabled(true);
    QVERIFY(!timer.IsTicking());
    QTest::qWait(300);
    QCOMPARE(m_ticks, 0);

    // Enabling again, or setting the same 0 again, starts nothing either.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    timer.SetInterval(interval);
    QTest::qWait(100);
    QCOMPARE(m_ticks, 0);
}

void TestTimer::disabledNeverTicks()
{
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(20);
    QVERIFY(!timer.IsTicking());
    QTest::qWait(300);
    QCOMPARE(m_ticks, 0);
}

void TestTimer::enabledTicksRepeatedly()
{
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(20);
    timer.SetEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_ticks >= 3, 5000);

    timer.SetEnabled(false);
    const int ticks = m_ticks;
    QTest::qWait(200);
    QCOMPARE(m_ticks, ticks);
}

// Setting the interval the timer already has, halfway through a countdown, does not push
// the next tick back: it comes when the first countdown ends.
void TestTimer::sameIntervalLeavesCountdownAlone()
{
    constexpr int interval = 1600;
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(interval);

    QElapsedTimer clock;
    clock.start();
    timer.SetEnabled(true);
    waitUntil(clock, interval / 2);
    QCOMPARE(m_ticks, 0);
    timer.SetInterval(interval);

    // Due at 1600 ms; a restarted countdown would tick at 2400 ms (a coarse timer may be up to
    // 5 % early: 2320 ms). The tick is awaited until 2200 ms, over 500 ms to spare.
    const qint64 setAgainAt = clock.elapsed();
    while (m_ticks == 0 && clock.elapsed() < setAgainAt + interval - 200)
        QTest::qWait(20);
    QVERIFY2(m_ticks > 0, "the countdown was restarted by setting the same interval");
}

// A different interval starts the countdown afresh from the moment it is set.
void TestTimer::newIntervalRestartsCountdown()
{
    constexpr int first = 1600;
    constexpr int second = 1700;
    TTimer timer;
    timer.OnTimer = [this] { ++m_ticks; };
    timer.SetEnabled(false);
    timer.SetInterval(first);

    QElapsedTimer clock;
    clock.start();
    timer.SetEnabled(true);
    waitUntil(clock, first / 2);
    timer.SetInterval(second);
    const qint64 changedAt = clock.elapsed();

    // The first countdown would have ended at 1600 ms; the new one ends 1700 ms after the
    // change (a coarse timer may be up to 5 % early).
    waitUntil(clock, changedAt + second * 9 / 10);
    QCOMPARE(m_ticks, 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_ticks > 0, 10000);
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
