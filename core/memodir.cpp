#include "memodir.h"

#include "exename.h"
#include "filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

using namespace Qt::StringLiterals;

namespace {

MemoPlace &memoPlace()
{
    static MemoPlace place = MemoPlace::BesideProgram;
    return place;
}

QString withDelimiter(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

void SetMemoPlace(MemoPlace place)
{
    memoPlace() = place;
}

MemoPlace CurrentMemoPlace()
{
    return memoPlace();
}

QString MemoDirFor(MemoPlace place, const QString &exeName, const QString &xdgDataHome,
                   const QString &home)
{
    if (place == MemoPlace::BesideProgram)
        return ExtractFilePath(exeName);
    // The XDG rule: a relative XDG_DATA_HOME is invalid and ignored.
    const QString dataHome = QDir::isAbsolutePath(xdgDataHome)
        ? xdgDataHome
        : withDelimiter(home) + u".local/share"_s;
    // cleanPath drops a trailing slash, so the delimiter goes on last: home "/home/u" with no XDG
    // path gives "/home/u/.local/share/velmora/".
    return withDelimiter(QDir::cleanPath(dataHome + u"/velmora"_s));
}

QString HomeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
#ifdef Q_OS_UNIX
    // Without HOME (a service, `env -i`), as the C library's users find it.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir) {
        const QString dir = QFile::decodeName(found->pw_dir);
        if (QDir::isAbsolutePath(dir) && QDir::cleanPath(dir) != u"/"_s)
            return dir;
    }
#endif
    return {};
}

QString MemoDir()
{
    const QString dir = MemoDirFor(CurrentMemoPlace(), ExeName(),
                                   qEnvironmentVariable("XDG_DATA_HOME"), HomeFolder());
    if (CurrentMemoPlace() == MemoPlace::BesideProgram)
        return dir;
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? dir : withDelimiter(canonical);
}

bool MakeMemoDir(const QString &dir)
{
    const QString path = QDir::cleanPath(dir);
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent == path || !MakeMemoDir(parent))
        return false;
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Another program may make it between the look and the mkdir: that is fine too. A folder
    // made lands on the disk with its parent, so that the files kept in it (older versions, a
    // text the end could not save) do not vanish with it at a power cut.
    if (QDir().mkdir(path, ownerOnly)) {
        FileWrite::syncFolder(path);
        return true;
    }
    return QFileInfo(path).isDir();
}
