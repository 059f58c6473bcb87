#include "memorybudget.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace MemoryBudget {

qint64 LoadCost(qint64 fileBytes, qint64 lines)
{
    return fileBytes * BytesPerFileByte + lines * BytesPerLine;
}

qint64 LinesOf(QByteArrayView bytes)
{
    // Every LF ends a line, and every CR not followed by one. Counted in passes that the
    // compiler and the C library make quick: this runs over the whole file at every start.
    if (bytes.isEmpty())
        return 1;
    const char *data = bytes.data();
    const char *end = data + bytes.size();
    qint64 breaks = std::count(data, end, '\n');
    for (const char *cr = data; (cr = static_cast<const char *>(
                                     std::memchr(cr, '\r', size_t(end - cr))));) {
        ++cr;
        breaks += cr == end || *cr != '\n';
    }
    return breaks + 1;
}

std::optional<qint64> MemAvailableOf(QByteArrayView meminfo)
{
    static constexpr QByteArrayView key = "MemAvailable:";
    const qsizetype at = meminfo.indexOf(key);
    if (at < 0 || (at > 0 && meminfo[at - 1] != '\n'))
        return std::nullopt;
    QByteArrayView rest = meminfo.sliced(at + key.size());
    const qsizetype end = rest.indexOf('\n');
    rest = rest.first(end < 0 ? rest.size() : end).trimmed();
    // The kernel gives it in kB.
    if (!rest.endsWith(" kB"))
        return std::nullopt;
    bool ok = false;
    const qint64 kilobytes = rest.chopped(3).trimmed().toLongLong(&ok);
    return ok && kilobytes >= 0 ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
}

namespace {

// The address space this process uses now, from /proc/self/statm (in pages).
std::optional<qint64> AddressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pages = statm.readLine().split(' ').value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(pages * getpagesize()) : std::nullopt;
}

} // namespace

std::optional<qint64> Available()
{
    std::optional<qint64> available;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // A file of the proc file system reports no size: read as it comes.
    if (meminfo.open(QIODevice::ReadOnly))
        available = MemAvailableOf(meminfo.readAll());
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 left = std::max<qint64>(
            0, qint64(limit.rlim_cur) - AddressSpaceInUse().value_or(0));
        available = std::min(available.value_or(left), left);
    }
    return available;
}

} // namespace MemoryBudget
