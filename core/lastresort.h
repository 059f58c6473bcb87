#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The last place for a text that neither the memo's folder nor its local state folder could
// take at the end: a folder of the user's own for this session (XDG_RUNTIME_DIR) or else the
// temporary folder. The file is new, private to its owner (0600) and named with a random
// part that no one can guess, and it is never opened through a link: in a temporary folder
// that every user may write, nobody else can have made it or point it elsewhere.
namespace LastResort {

// The folders to try, in order: the runtime folder when it is an absolute path to a folder of
// this user's, then the temporary folder (TMPDIR, then /tmp).
QStringList Folders();

// Writes `bytes` into a new file in the first of `folders` that takes it, synced. The file's
// path, or nothing when none did.
QString Keep(const QByteArray &bytes, const QStringList &folders = Folders());

} // namespace LastResort
