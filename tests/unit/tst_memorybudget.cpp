// What a memo costs once loaded, and what the machine has for it.
#include "memorybudget.h"

#include <QFile>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void memAvailable_data();
    void memAvailable();
    void availableFollowsTheAddressSpaceLimit();
};

void TestMemoryBudget::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("lines");
    // The count is line breaks plus one, so text without a break, even empty text, is one line.
    QTest::newRow("empty") << QByteArray() << qint64(1);
    QTest::newRow("CR LF counts once") << QByteArray("a\r\nb\r\n") << qint64(3);
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << qint64(3);
    QTest::newRow("CR at the end") << QByteArray("a\r") << qint64(2);
    // The first CR stands alone and the second pairs with the LF: two breaks, three lines.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << qint64(3);
}

void TestMemoryBudget::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, lines);
    QCOMPARE(MemoryBudget::LinesOf(bytes), lines);
}

void TestMemoryBudget::memAvailable_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<qint64>("bytes"); // -1: none
    // 23068672 kB times 1024 is 23622320128 bytes, more than 32 bits hold, hence the qint64 before
    // the multiplication.
    QTest::newRow("a kernel's")
        << QByteArray("MemTotal:       24576000 kB\nMemFree:        20000000 kB\n"
                      "MemAvailable:   23068672 kB\nBuffers:          100 kB\n")
        << qint64(23068672) * 1024;
    QTest::newRow("last line, no newline") << QByteArray("MemAvailable: 4 kB") << qint64(4096);
    QTest::newRow("an old kernel without it")
        << QByteArray("MemTotal: 1000 kB\nMemFree: 500 kB\n") << qint64(-1);
    QTest::newRow("another unit") << QByteArray("MemAvailable: 4 MB\n") << qint64(-1);
    // The key must match as a whole, not as the tail of a longer one.
    QTest::newRow("inside another key") << QByteArray("XMemAvailable: 4 kB\n") << qint64(-1);
}

void TestMemoryBudget::memAvailable()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(qint64, bytes);
    // An empty optional becomes -1, which no real size can equal, so one column covers both
    // outcomes.
    QCOMPARE(MemoryBudget::MemAvailableOf(meminfo).value_or(-1), bytes);
}

void TestMemoryBudget::availableFollowsTheAddressSpaceLimit()
{
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
    const std::optional<qint64> free = MemoryBudget::Available();
    if (!free)
        QSKIP("this machine reports no available memory");
    // The address space is limited to what the process uses now and 64 MB more.
    rlimit lower = old;
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    // The first field of statm is the process's total virtual size in pages, the quantity
    // RLIMIT_AS bounds.
    const qint64 inUse = statm.readLine().split(' ').value(0).toLongLong() * getpagesize();
    // Only the soft limit drops; the hard one stays as copied from old, so an unprivileged process
    // can raise the soft one again.
    lower.rlim_cur = rlim_t(inUse + (64 << 20));
    if (old.rlim_cur != RLIM_INFINITY && lower.rlim_cur > old.rlim_cur)
        QSKIP("the address space is limited below that already");
    QCOMPARE(setrlimit(RLIMIT_AS, &lower), 0);
    const std::optional<qint64> limited = MemoryBudget::Available();
    // The old limit returns before the result is checked, because a failing QVERIFY leaves the
    // function at once and would keep the process confined.
    QCOMPARE(setrlimit(RLIMIT_AS, &old), 0);
    QVERIFY(limited);
    // At most the 64 MB granted may be reported; the floor of 32 MB leaves room for address space
    // mapped since statm was read.
    QVERIFY2(*limited <= (64 << 20) && *limited > (32 << 20), qPrintable(QString::number(*limited)));
}

QTEST_GUILESS_MAIN(TestMemoryBudget)

#include "tst_memorybudget.moc"
