#pragma once

#include <QString>

// What a killed save leaves in the memo's folder: a whole-file write's temporary or the
// backup's hard link under its temporary name (memo.txt.velmora-XXXXXX, backup.txt.velmora-
// XXXXXX: for the moment of a rename, or throughout on file systems where a file cannot be
// written unnamed, as on FAT).
namespace Leftovers {

// Whether `name` (a bare file name) is one of the program's own temporaries.
bool isLeftover(const QString &name);

// Removes the regular files in `folder` whose names are leftovers; nothing else, and nothing
// outside it. Called while this memo holds the folder, so no save of another memo is running.
void removeIn(const QString &folder);

} // namespace Leftovers
