#include "memobase.h"

#include "memofile.h"

#include <QFile>

std::optional<MemoBase> OutsideChange(const QString &path, MemoBase &base)
{
    // The stamp before the read: a write that lands in between leaves a stamp that differs at
    // the next check, which then reads again.
    const FileStamp stamp = FileStamp::Of(path);
    if (stamp == base.stamp || !stamp.exists)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray raw = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (!base.bytes.isNull() && raw == base.bytes) {
        base.stamp = stamp;
        return std::nullopt;
    }
    MemoFile::Content content = MemoFile::fromBytes(raw);
    if (content.text == base.text) {
        base.stamp = stamp;
        base.exact = content.exact;
        return std::nullopt;
    }
    return MemoBase{std::move(content.text), std::move(content.bytes), stamp, content.exact};
}
