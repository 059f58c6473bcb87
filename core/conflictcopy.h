#pragma once

#include <QString>

// The copies that sync engines leave beside a file when two machines changed it at once:
// Syncthing's "memo.sync-conflict-<date>-<time>-<device>.txt", Nextcloud's
// "memo (conflicted copy <date> <time>).txt" and Dropbox's
// "memo (<machine>'s conflicted copy <date>).txt".
namespace ConflictCopy {

// Whether `fileName` (a name, no folder) is such a copy of memo.txt.
bool IsCopyOfMemo(const QString &fileName);
// ... of setting.ini.
bool IsCopyOfSettings(const QString &fileName);

} // namespace ConflictCopy
