#pragma once

#include "memobase.h"

#include <QByteArray>
#include <QString>

// The memo's text as memo.txt last had it from this program: loaded at start-up or saved
// since, with the very bytes, so that an unchanged text is written back as the bytes it was
// read from. It is the base against which every save decides whether the memo changed.
class TMemoSnapshot
{
public:
    // Takes `text`, with `bytes`, the file's form of it. Edits noted since the text was read
    // out stay noted: a save lands after the user may have typed on.
    // `stamp` is memo.txt's as it held these bytes (none: not known, the first check reads).
    void Take(QString text, QByteArray bytes, FileStamp stamp = {});
    // Forgets the snapshot: nothing has been loaded, so memo.txt may not be written.
    void Clear();

    // Whether a snapshot was taken: memo.txt then holds nothing the memo has not seen.
    bool IsTaken() const { return m_taken; }
    const QString &Text() const { return m_text; }
    const QByteArray &Bytes() const { return m_bytes; }
    // memo.txt as this program last saw it; a check that finds the same bytes under a new
    // stamp keeps the stamp here.
    MemoBase &Base() { return m_base; }

    // The memo's document was edited since its text was last read out. Reading the text out
    // of a large document costs far more than a tick, so a tick without an edit does not.
    void NoteEdit() { m_edited = true; }
    void NoteRead() { m_edited = false; }
    bool Edited() const { return m_edited; }

    // The bytes a save of `text` writes: the snapshot's own when it is the snapshot's text.
    QByteArray BytesFor(const QString &text) const;

private:
    QString m_text;
    QByteArray m_bytes;
    MemoBase m_base;
    bool m_taken = false;
    bool m_edited = false;
};
