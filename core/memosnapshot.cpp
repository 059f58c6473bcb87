/*
 * Keeps the memo's last known text and stamp, without its bytes.
 */
#include "memosnapshot.h"

void TMemoSnapshot::Take(MemoBase base)
{
    m_base = std::move(base);
    m_base.bytes = QByteArray();
    m_taken = true;
}

void TMemoSnapshot::Clear()
{
    *this = TMemoSnapshot();
}
