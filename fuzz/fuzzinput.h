#pragma once

// Splits a fuzzer's input into fields at a separator byte, so that one input can carry a file
// and the names and values to use on it.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

inline QList<QByteArray> fuzzFields(const std::uint8_t *data, std::size_t size, int count)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<QByteArray> fields = input.split('\x01');
    while (fields.size() < count)
        fields.append(QByteArray());
    // The last field takes the rest, separators and all.
    while (fields.size() > count) {
        fields[count - 1] += '\x01' + fields.last();
        fields.removeLast();
    }
    return fields;
}
