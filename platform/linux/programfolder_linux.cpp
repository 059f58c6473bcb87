#include "programfolder.h"

#include "exename.h"

#include <QFile>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct FolderNames
{
    QString path;     // what the file calls are given
    QString readable; // what the messages show
};

// The running executable's folder as the kernel has it: its bytes, ending with '/'.
QByteArray executableFolderBytes()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return {};
    path.truncate(length);
    return path.left(path.lastIndexOf('/') + 1);
}

FolderNames findFolder()
{
    const QString asQtReadsIt = ExtractFilePath(ExeName());
    if (ExeNameGiven())
        return {asQtReadsIt, asQtReadsIt};
    const QByteArray bytes = executableFolderBytes();
    if (bytes.isEmpty())
        return {asQtReadsIt, asQtReadsIt};
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return {decoded, decoded};
    // Held open for the program's life: the descriptor is the folder, whatever its name.
    const int fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A name that reaches nothing: every save fails and is reported, rather than
        // writing into some other folder.
        return {decoded, decoded};
    }
    return {u"/proc/self/fd/%1/"_s.arg(fd), decoded};
}

const FolderNames &folderNames()
{
    static const FolderNames names = findFolder();
    return names;
}

} // namespace

QString ProgramFolder()
{
    return folderNames().path;
}

QString ReadableFileNames(const QString &text)
{
    const FolderNames &names = folderNames();
    if (names.path == names.readable)
        return text;
    return QString(text).replace(names.path, names.readable);
}
