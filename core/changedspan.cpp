/*
 * Rebuilds a text from its older copy and its changed middle alone, reusing the output buffer
 * where it can.
 */
#include "changedspan.h"

#include "sparetext.h"

#include <cstring>

bool Splice(const QString &base, const TChangedSpan &span, QStringView changed, QString &out)
{
    const qsizetype from = span.From();
    const qsizetype tail = span.Tail();
    if (base.size() != span.ReadLength() || from + tail > base.size()
        || changed.size() != span.ChangedLength())
        return false;
    // With From 3, Tail 4 and five changed characters, a base of 10 gives 3 + 5 + 4 = 12.
    const qsizetype size = from + changed.size() + tail;
    if (!out.isDetached() || out.capacity() < size || out.constData() == base.constData()) {
        QString fresh;
        fresh.reserve(TSpareText::RoomFor(size));
        out = std::move(fresh);
    }
    out.resize(size);
    QChar *to = out.data();
    const auto copy = [&to](const QChar *part, qsizetype length) {
        // An empty view may hold a null pointer, which memcpy must not get.
        if (length > 0)
            std::memcpy(to, part, size_t(length) * sizeof(QChar));
        to += length;
    };
    copy(base.constData(), from);
    copy(changed.data(), changed.size());
    copy(base.constData() + base.size() - tail, tail);
    return true;
}
