#pragma once

#include "filestamp.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file replacement: the file holds either its old bytes or all of the new ones, never
// a part. The new bytes go to a file of their own beside it; that file's data is synced to the
// disk before it takes the name, and the folder after, so that a power cut a moment later
// finds the new file or the old one. A sync the disk refuses fails the replacement, as a
// failed write does.
namespace FileWrite {

// Why a replacement failed.
enum class Failure { None, Create, Write };

// What a replacement came to: the kind of failure, and the system's own words for it.
struct Result
{
    Failure failure = Failure::None;
    QString reason;
    // The replaced file's stamp as it was written (none when nothing was written). Set on a
    // failure too when the name took the new file but the folder could not be synced: the
    // name holds the new bytes now, and after a power cut perhaps the old ones (see replace).
    FileStamp stamp;
    // For an exchange: what the name held at the very moment the new file took it, when that
    // can be told (see exchange); nothing when the name was free.
    std::optional<QByteArray> displaced;
    // The file system cannot exchange names: the old file was renamed over instead.
    bool exchanged = false;
    // For an exchange: the name held the file of the stamp the caller knew, left unread.
    bool displacedKnown = false;

    bool ok() const { return failure == Failure::None; }
};

// Replaces `fileName` with `content`. A symbolic link is followed: its target (which may not
// exist yet) is replaced and the link is left as it is. Only a regular file is replaced: a
// pipe, a device or a socket is refused (Failure::Create) and left alone. A file without its
// owner's write permission counts as read-only and is refused, as the Windows read-only
// attribute would be, even for root. When `current` (the file's present bytes) equals
// `content` and the file may be written, nothing is written at all. A sync that fails, of the
// data or of the folder after the rename, is Failure::Write.
Result replace(const QString &fileName, const QByteArray &content,
               const std::optional<QByteArray> &current = std::nullopt);

// As replace, but the new file and the old one exchange their names in one step
// (renameat2's RENAME_EXCHANGE), and the old one is read under its temporary name before it
// is removed: whatever another program renamed into place after the caller last looked comes
// back in `displaced` (`exchanged` true), never lost unseen. A file system without the
// exchange (FAT and most network or FUSE file systems) gets a plain rename, `exchanged`
// false: what another program renames into place in the moment between the caller's last
// look and the rename is then written over. When the folder cannot be synced after the
// exchange, the two names are exchanged back: the name holds the old file again, and the
// replacement failed (no `stamp`). A displaced file with the stamp `known` (the one the caller
// last looked at, unchanged since) is not read: `displacedKnown` says so.
Result exchange(const QString &fileName, const QByteArray &content, const FileStamp &known = {});

// Syncs the folder that holds `fileName`, so that a name just put there lands on the disk (a
// rename of the caller's own; replace and exchange sync theirs). Failure::Write when the disk
// refuses; a folder that cannot be synced at all, or opened, counts as synced.
Result syncFolder(const QString &fileName);

// The name of a replacement's temporary for `fileName`: "<name>.velmora-XXXXXX", six random
// letters and digits (see Leftovers).
inline constexpr char TemporaryMark[] = ".velmora-";
QByteArray TemporaryName(const QByteArray &fileName);

} // namespace FileWrite
