#include "filewrite.h"

#include <QFileInfo>
#include <QSaveFile>

namespace FileWrite {

namespace {

bool isReadOnly(const QFileInfo &info)
{
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace

Failure replaceWithReason(const QString &fileName, const QByteArray &content)
{
    const QFileInfo info(fileName);
    if (isReadOnly(info) || info.isDir())
        return Failure::Create;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Failure::Create;
    // Flushed here and checked: Qt 6.4's commit() overlooks a failure of its own last flush
    // (the last bytes of a small file on a full disk) and renames the short file into place.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return Failure::Write;
    }
    return file.commit() ? Failure::None : Failure::Write;
}

bool replace(const QString &fileName, const QByteArray &content,
             const std::optional<QByteArray> &current)
{
    if (current && *current == content) {
        const QFileInfo info(fileName);
        if (info.exists() && info.isFile() && !isReadOnly(info))
            return true;
    }
    return replaceWithReason(fileName, content) == Failure::None;
}

} // namespace FileWrite

