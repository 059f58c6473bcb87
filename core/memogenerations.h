#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Older generations of memo.txt, besides backup.txt, in a folder of the user's state that no
// sync engine shares: <state home>/velmora/<a hash of the memo folder>/memo-<n>-<UTC time>.txt,
// where n counts the generations in the order they were made, whatever the clock said.
// A lost text can be copied back from there by hand; so can a text the exit could not save.
namespace MemoGenerations {

// How many generations are kept, and how long a save waits after the newest before it keeps
// another: a typing session of an hour leaves a dozen, not hundreds.
inline constexpr int Kept = 10;
inline constexpr qint64 SpacingSeconds = 300;

// The folder for the memo folder `memoDir`: in `xdgStateHome` when it is an absolute path,
// else in HOME/.local/state; empty, and no older versions kept, without either.
QString DirFor(const QString &memoDir, const QString &xdgStateHome, const QString &home);
// The same from this program's environment.
QString Dir(const QString &memoDir);

// Keeps `bytes` as a generation taken at `now`, unless the newest generation is younger than
// SpacingSeconds or holds these bytes already; then removes the oldest beyond Kept (the first
// made, whatever the times in their names). The folder
// is made (0700) when missing. False when nothing was kept.
bool Keep(const QString &dir, const QByteArray &bytes, const QDateTime &now);

// Keeps `bytes` as a generation taken at `now` whatever the spacing (a text that came from
// elsewhere and was merged: another machine's conflict copy, a file a save displaced), unless
// a generation holds these bytes already; then removes the oldest beyond Kept.
bool KeepAlways(const QString &dir, const QByteArray &bytes, const QDateTime &now);

// Whether a generation holds just these bytes.
bool Holds(const QString &dir, const QByteArray &bytes);

// The generations' files, the last made first.
QStringList Files(const QString &dir);

// Keeps `bytes`, a text that could not be saved to memo.txt, as unsaved-<UTC time>.txt beside
// the generations, where no keeping of generations removes it. The folder is made (0700) when
// missing. The file's path, or nothing when it could not be written either.
QString KeepUnsaved(const QString &dir, const QByteArray &bytes, const QDateTime &now);

} // namespace MemoGenerations
