/*
 * Pairs the last loaded or saved text with its file bytes, so that only a different text is
 * encoded.
 */
#include "memosnapshot.h"

#include "memofile.h"

void TMemoSnapshot::Take(QString text, QByteArray bytes, FileStamp stamp)
{
    // Copies first: the moves below give up both arguments.
    m_base = MemoBase{text, bytes, stamp};
    m_text = std::move(text);
    m_bytes = std::move(bytes);
    m_taken = true;
}

void TMemoSnapshot::Clear()
{
    *this = TMemoSnapshot();
}

QByteArray TMemoSnapshot::BytesFor(const QString &text) const
{
    return text == m_text ? m_bytes : MemoFile::toBytes(text);
}
