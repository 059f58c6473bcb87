#include "sparetext.h"

#include <utility>

void TSpareText::Prepare(qsizetype chars)
{
    QString buffer;
    buffer.reserve(RoomFor(chars));
    // Written through once, so that its pages are there; emptied, it keeps its room.
    buffer.resize(buffer.capacity());
    buffer.fill(QChar(0));
    buffer.resize(0);
    std::lock_guard lock(m_mutex);
    m_ready = std::move(buffer);
}

QString TSpareText::Take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_ready, QString());
}
