#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file replacement: the file holds either its old bytes or all of the new ones, never
// a part (a temporary file beside it, synced, then renamed over it).
namespace FileWrite {

// Why a replacement failed.
enum class Failure { None, Create, Write };

// What a replacement came to: the kind of failure, and the system's own words for it.
struct Result
{
    Failure failure = Failure::None;
    QString reason;

    bool ok() const { return failure == Failure::None; }
};

// Replaces `fileName` with `content`. A symbolic link is followed: its target (which may not
// exist yet) is replaced and the link is left as it is. Only a regular file is replaced: a
// pipe, a device or a socket is refused (Failure::Create) and left alone. A file without its owner's write permission counts as
// read-only and is refused, as the Windows read-only attribute would be, even for root. When
// `current` (the file's present bytes) equals `content` and the file may be written, nothing
// is written at all.
Result replace(const QString &fileName, const QByteArray &content,
               const std::optional<QByteArray> &current = std::nullopt);

} // namespace FileWrite
