#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The lines this machine has had only for a short while, with when it first had them.
//
// A text another machine wrote within a short while of a line reaching this one may simply
// not have had that line yet: the sync engine carries a save over in seconds, and more when a
// third machine's merge lies between. Its lack of such a line is no deletion, and a merge that
// took it for one would lose a word typed here. Older lines it lacks were deleted there.
class TRecentLines
{
public:
    // How long a line counts as new, in milliseconds.
    static constexpr qint64 GraceMs = 60'000;

    // `after` took the place of `before` at `atMs` (ms since the epoch): the lines between what
    // the two begin and end with are new, unless noted earlier.
    void Note(QStringView before, QStringView after, qint64 atMs);

    // `ancestor` without the lines that `theirs` lacks and that this machine first had less
    // than GraceMs before `theirsAtMs`, the time their text was written; a line their text
    // holds typed further, where it stood, is no line they lack.
    QString WithoutUnseen(const QString &ancestor, const QString &theirs, qint64 theirsAtMs) const;

    bool IsEmpty() const { return m_firstHad.isEmpty(); }

private:
    void Prune(qint64 nowMs);

    QHash<QString, qint64> m_firstHad;
};
