#pragma once

#include <QString>

// A way to put a second name on a file's data in place of a target, replacing it; false when
// the file system cannot (the desktop layer gives its hard link, HardLinkOver). The new name
// need not be on the disk yet.
using ShareFileData = bool (*)(const QString &existingFileName, const QString &newFileName);

// When a new name that shares a file's data is put on the disk: at once (the folder synced;
// a sync the disk refuses fails the copy, as a failed write of the bytes would), or by the
// save of the same folder that follows (the memo's, which syncs it after its exchange of
// names, so that the backup and the new memo.txt reach the disk together).
enum class NameSync { Now, WithTheSave };

// Copies `existingFileName` to `newFileName`: through `share` first where one is given (the
// program never writes a file in place, so two names on one file's data never change
// together), else as a copy of the bytes. With `failIfExists` false an existing target is
// replaced, whole or not at all (FileWrite), so a failed copy leaves the old target as it
// was. False when the source cannot be read, or the target exists and `failIfExists` is
// true, or cannot be written (read-only, a folder, a full disk).
bool CopyFileA(const QString &existingFileName, const QString &newFileName, bool failIfExists,
               ShareFileData share = nullptr, NameSync sync = NameSync::Now);
