#pragma once

// The power-cut disk's model (powercut.c), read back: a folder made to hold only what the disk
// had synced.

#include <QString>
#include <QStringList>

namespace PowerCut {

// The exit code of a process whose power went.
inline constexpr int CutExitCode = 86;

// Makes each of `folders` (the disk's watched folders, in their order) hold only what its disk
// had synced, by the model in `side`; files named in POWERCUT_IGNORE stay as they are. What
// went wrong, if anything.
QString RebuildFolders(const QString &side, const QStringList &folders);

} // namespace PowerCut
