#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether a memo file fits in this machine's memory once loaded. The editor holds a memo in
// several forms at once (the file's bytes, the decoded text, the text document with a block
// and its layout per line, the snapshot of what memo.txt holds), so a memo costs some twelve
// bytes of memory per byte of the file and some five hundred per line (measured with Qt 6.4:
// 10.5 and 460). A memo whose load would need more than the machine has is refused before it
// is decoded, rather than the load running out of memory and aborting the program.
namespace MemoryBudget {

inline constexpr qint64 BytesPerFileByte = 12;
inline constexpr qint64 BytesPerLine = 500;

// The memory a loaded memo of `fileBytes` bytes in `lines` lines takes.
qint64 LoadCost(qint64 fileBytes, qint64 lines);
// The least a file of `fileBytes` bytes can cost, whatever its lines: known before it is read.
inline qint64 LeastLoadCost(qint64 fileBytes) { return LoadCost(fileBytes, 1); }
// The lines of a memo file's bytes, as the memo reads them (CR LF, CR and LF each one break).
qint64 LinesOf(QByteArrayView bytes);

// "MemAvailable" of a /proc/meminfo text, in bytes; nothing when it has none.
std::optional<qint64> MemAvailableOf(QByteArrayView meminfo);
// What this process may still take: the memory available on the machine (MemAvailable), and
// no more than its address-space limit leaves (ulimit -v, prlimit --as). Nothing when neither
// is known.
std::optional<qint64> Available();

} // namespace MemoryBudget
