#include "filecopy.h"

#include "filewrite.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool copyBytes(const QString &existingFileName, const QString &newFileName)
{
    QFile source(existingFileName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    return FileWrite::replace(newFileName, bytes).ok();
}

} // namespace

bool CopyFileA(const QString &existingFileName, const QString &newFileName, bool failIfExists,
               ShareFileData share, NameSync sync)
{
    const QFileInfo target(newFileName);
    if (failIfExists && target.exists())
        return false;
    const QFileInfo source(existingFileName);
    if (!source.isFile())
        return false;
    // A read-only target is refused, as FileWrite refuses it, and so is anything but a
    // regular file (a pipe or a device, through a link).
    if (target.exists()
        && (!target.isFile() || !(target.permissions() & QFileDevice::WriteOwner)))
        return false;
    // Sharing renames over the target's own name: a target that is a symbolic link keeps its
    // link and gets the bytes in its target file (FileWrite), as every other write does.
    // File systems without hard links (a FAT stick) take a real copy.
    const bool shareable = share && !target.isSymLink();
    const auto shared = [&] {
        return share(existingFileName, newFileName)
               && (sync == NameSync::WithTheSave || FileWrite::syncFolder(newFileName).ok());
    };
    return (shareable && shared()) || copyBytes(existingFileName, newFileName);
}
