#include "hardlink.h"

#include "filewrite.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

bool HardLinkOver(const QString &existingFileName, const QString &newFileName)
{
    const QByteArray source = QFile::encodeName(existingFileName);
    const QByteArray target = QFile::encodeName(newFileName);
    // A name of the program's own beside the target, which a killed copy leaves as a leftover
    // that the next start knows.
    const QByteArray temporary = FileWrite::TemporaryName(target);
    // AT_SYMLINK_FOLLOW: a memo.txt that is a symbolic link shares its target's data; the
    // link itself under the new name would point at the file the next save replaces.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, temporary.constData(),
                 AT_SYMLINK_FOLLOW)
        != 0)
        return false;
    const bool renamed = ::rename(temporary.constData(), target.constData()) == 0;
    // When the target already is another name of the source (the copy before a save that
    // then failed), rename() succeeds without doing anything and the temporary name stays.
    ::unlink(temporary.constData());
    return renamed;
}
