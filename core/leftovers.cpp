#include "leftovers.h"

#include "filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Leftovers {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isRandomLetter(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// Told by plain comparisons: a pattern would bring in the regular-expression engine at every
// start.
bool isLeftover(const QString &name)
{
    // A replacement's temporary (the backup's hard link too): the file's name, the program's mark and six letters or
    // digits. Nothing a person names a copy (memo.txt.old, memo.txt.myCopy) looks like it.
    for (const QStringView file : {u"memo.txt", u"backup.txt", u"setting.ini"}) {
        const QLatin1StringView mark(FileWrite::TemporaryMark);
        if (name.size() != file.size() + mark.size() + 6 || !name.startsWith(file)
            || QStringView(name).mid(file.size(), mark.size()) != mark)
            continue;
        const QStringView random = QStringView(name).last(6);
        return std::all_of(random.begin(), random.end(), isRandomLetter);
    }
    return false;
}

void removeIn(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isLeftover(entry.fileName()))
            QFile::remove(entry.filePath());
    }
}

} // namespace Leftovers
