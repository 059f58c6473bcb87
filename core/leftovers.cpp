#include "leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Leftovers {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }

// QSaveFile's random part: six letters and digits. A name a person would give
// (memo.txt.backup, memo.txt.Backup, memo.txt.OLD123) has no capital after a small letter; a
// random one almost always has, and one left behind by that rule is only a leftover kept.
bool isRandomPart(QStringView part)
{
    if (part.size() != 6)
        return false;
    bool small = false;
    bool capitalAfterSmall = false;
    for (const QChar c : part) {
        if (!isAsciiDigit(c) && !isAsciiLower(c) && !isAsciiUpper(c))
            return false;
        small |= isAsciiLower(c);
        capitalAfterSmall |= small && isAsciiUpper(c);
    }
    return capitalAfterSmall;
}

} // namespace

// Told by plain comparisons: a pattern would bring in the regular-expression engine at every
// start.
bool isLeftover(const QString &name)
{
    // The hard link's temporary: the process id in decimal.
    const QStringView link = u"backup.txt.link-";
    if (name.startsWith(link)) {
        const QStringView pid = QStringView(name).mid(link.size());
        return !pid.isEmpty() && std::all_of(pid.begin(), pid.end(), isAsciiDigit);
    }
    // QSaveFile's temporary: the file's name, a dot and the random part.
    for (const QStringView file : {u"memo.txt.", u"backup.txt.", u"setting.ini."}) {
        if (name.startsWith(file))
            return isRandomPart(QStringView(name).mid(file.size()));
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
