#pragma once

#include <QString>

// A way to put a second name on a file's data in place of a target, replacing it; false when
// the file system cannot (the desktop layer gives its hard link, HardLinkOver).
using ShareFileData = bool (*)(const QString &existingFileName, const QString &newFileName);

// Copies `existingFileName` to `newFileName`: through `share` first where one is given (the
// program never writes a file in place, so two names on one file's data never change
// together), else as a copy of the bytes. With `failIfExists` false an existing target is
// replaced, whole or not at all (FileWrite), so a failed copy leaves the old target as it
// was. False when the source cannot be read, or the target exists and `failIfExists` is
// true, or cannot be written (read-only, a folder, a full disk).
bool CopyFileA(const QString &existingFileName, const QString &newFileName, bool failIfExists,
               ShareFileData share = nullptr);
