#pragma once

#include <QByteArray>

// Makes `out` `size` bytes long (their values unset) in the buffer it has when no other array
// shares it and it is large enough: a large buffer faulted in once is written again, not a
// fresh one at every use. The start of its data.
inline char *ReuseBuffer(QByteArray &out, qsizetype size)
{
    if (out.isDetached() && out.capacity() >= size)
        out.resize(size);
    else
        out = QByteArray(size, Qt::Uninitialized);
    return out.data();
}
