#pragma once

#include <QString>

// What a killed save leaves in the memo's folder: the backup's hard link under its temporary
// name (backup.txt.link-<pid>) and a whole-file write's temporary (memo.txt.XXXXXX, on file
// systems where the write cannot stay unnamed until its rename, as on FAT).
namespace Leftovers {

// Whether `name` (a bare file name) is one of the program's own temporaries.
bool isLeftover(const QString &name);

// Removes the regular files in `folder` whose names are leftovers; nothing else, and nothing
// outside it. Called while this memo holds the folder, so no save of another memo is running.
void removeIn(const QString &folder);

} // namespace Leftovers
