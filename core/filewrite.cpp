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

// The file a write of `fileName` puts its bytes into: the end of its chain of symbolic links
// (which need not exist yet), or the name itself. The link stays and still points at its
// target. Resolved here rather than left to QSaveFile (Qt 6.4 follows links too) so that the
// target's kind is checked before anything is written.
QString writtenFileName(const QString &fileName)
{
    QString name = fileName;
    // As the kernel gives up on a chain of links (ELOOP).
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo link(name);
        if (!link.isSymLink())
            return name;
        name = link.symLinkTarget();
    }
    return name;
}

Result replaceResolved(const QString &fileName, const QByteArray &content,
                       const std::optional<QByteArray> &current)
{
    const QFileInfo info(fileName);
    if (info.isDir())
        return failed(Failure::Create, u"is a folder"_s);
    // A pipe or a device (through a link, say) is no file to replace: renaming a regular file
    // over it would take its place.
    if (info.exists() && !info.isFile())
        return failed(Failure::Create, u"is not a regular file"_s);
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

} // namespace

Result replace(const QString &fileName, const QByteArray &content,
               const std::optional<QByteArray> &current)
{
    return replaceResolved(writtenFileName(fileName), content, current);
}

} // namespace FileWrite
