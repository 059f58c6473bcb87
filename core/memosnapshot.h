#pragma once

#include "memobase.h"

#include <QByteArray>
#include <QString>

// The memo's text as memo.txt last had it from this program: loaded at start-up, saved since,
// or taken in from another machine, with the file's stamp. Not its bytes: memo.txt holds them
// while the stamp holds, and a save reads them there (an unchanged text is written back as the
// bytes it was read from), so the memo keeps no copy of the file beside its text.
// Only the keeper of memo.txt (TMemoStore) takes it.
class TMemoSnapshot
{
public:
    void Take(MemoBase base);
    // memo.txt still holds the same bytes, under a new stamp (a touch, a rewrite).
    void Restamp(FileStamp stamp) { m_base.stamp = stamp; }
    // Forgets the snapshot: nothing has been loaded, so memo.txt may not be written.
    void Clear();

    // Whether a snapshot was taken: memo.txt then holds nothing the memo has not seen.
    bool IsTaken() const { return m_taken; }
    const QString &Text() const { return m_base.text; }
    // memo.txt as this program last saw it, without its bytes.
    const MemoBase &Base() const { return m_base; }

private:
    MemoBase m_base;
    bool m_taken = false;
};
