#pragma once

#include <QByteArray>

#include <utility>

// Makes `out` `size` bytes long (their values unset) in the buffer it has when no other array
// shares it and it is large enough: a large buffer faulted in once is written again, not a
// fresh one at every use. A fresh one has room to grow by an eighth, so that the next text of
// a memo being typed into fits too (pages never written take no memory). The start of its data.
inline char *ReuseBuffer(QByteArray &out, qsizetype size)
{
    if (!out.isDetached() || out.capacity() < size) {
        QByteArray fresh;
        fresh.reserve(size + size / 8 + 4096);
        out = std::move(fresh);
    }
    out.resize(size);
    return out.data();
}
