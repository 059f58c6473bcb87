#include "filecopy.h"

#include "filewrite.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

// Puts a second name on the source's data in place of the target: a hard link under a
// temporary name beside the target, renamed over it. Costs nothing however large the file.
// Sound because the program never writes a file in place: the next save replaces the
// source by a new file, after which the two names no longer share anything.
bool linkOver(const QString &existingFileName, const QString &newFileName)
{
    const QByteArray source = QFile::encodeName(existingFileName);
    const QByteArray target = QFile::encodeName(newFileName);
    const QByteArray temporary = target + ".link-" + QByteArray::number(::getpid());
    ::unlink(temporary.constData());
    if (::link(source.constData(), temporary.constData()) != 0)
        return false;
    const bool renamed = ::rename(temporary.constData(), target.constData()) == 0;
    // When the target already is another name of the source (the copy before a save that
    // then failed), rename() succeeds without doing anything and the temporary name stays.
    ::unlink(temporary.constData());
    return renamed;
}

bool copyBytes(const QString &existingFileName, const QString &newFileName)
{
    QFile source(existingFileName);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    return FileWrite::replaceWithReason(newFileName, bytes) == FileWrite::Failure::None;
}

} // namespace

bool CopyFileA(const QString &existingFileName, const QString &newFileName, bool failIfExists)
{
    const QFileInfo target(newFileName);
    if (failIfExists && target.exists())
        return false;
    const QFileInfo source(existingFileName);
    if (!source.isFile())
        return false;
    // A read-only target is refused, as FileWrite refuses it.
    if (target.isDir() || (target.exists() && !(target.permissions() & QFileDevice::WriteOwner)))
        return false;
    // File systems without hard links (a FAT stick) take a real copy.
    return linkOver(existingFileName, newFileName) || copyBytes(existingFileName, newFileName);
}
