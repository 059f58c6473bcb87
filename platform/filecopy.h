#pragma once

#include <QString>

// Copies `existingFileName` to `newFileName` (as a hard link where the file system has them:
// the program never writes a file in place, so the two never change together). With
// `failIfExists` false an existing target is replaced, whole or not at all (FileWrite), so a failed copy leaves the old target as it
// was. False when the source cannot be read, or the target exists and `failIfExists` is
// true, or cannot be written (read-only, a folder, a full disk).
bool CopyFileA(const QString &existingFileName, const QString &newFileName, bool failIfExists);
