#include "filewrite.h"

#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace FileWrite {

namespace {

bool isReadOnly(const QFileInfo &info)
{
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

Result failed(Failure failure, QString reason)
{
    return {failure, std::move(reason)};
}

} // namespace

Result replace(const QString &fileName, const QByteArray &content,
               const std::optional<QByteArray> &current)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return failed(Failure::Create, u"is a folder"_s);
    if (isReadOnly(info))
        return failed(Failure::Create, u"is read-only"_s);
    if (current && *current == content && info.isFile())
        return {};
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Failure::Create, file.errorString());
    // Flushed here and checked: Qt 6.4's commit() overlooks a failure of its own last flush
    // (the last bytes of a small file on a full disk) and renames the short file into place.
    if (file.write(content) != content.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(Failure::Write, reason);
    }
    if (!file.commit())
        return failed(Failure::Write, file.errorString());
    return {};
}

} // namespace FileWrite
