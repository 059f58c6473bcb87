#pragma once

#include <QString>

// Puts a second name on the data of `existingFileName` in place of `newFileName`: a hard link
// under a temporary name beside the target, renamed over it, which costs nothing however large
// the file. The folder is not synced (CopyFileA does that). A symbolic link
// `existingFileName` is followed: the new name shares its target's data. False where the file
// system (or the platform) has no hard links; the caller then copies the bytes. Given to
// CopyFileA as its way to share a file's data.
bool HardLinkOver(const QString &existingFileName, const QString &newFileName);
