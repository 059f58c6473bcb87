#include "leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace Leftovers {

bool isLeftover(const QString &name)
{
    // The hard link's temporary: the process id in decimal.
    static const QRegularExpression link(u"^backup\\.txt\\.link-[0-9]+$"_s);
    // QSaveFile's temporary: the file's name, a dot and six random letters and digits. A
    // name a person would give (memo.txt.backup, memo.txt.Backup, memo.txt.OLD123) has no
    // capital after a small letter; a random one almost always has, and one left behind by
    // that rule is only a leftover kept.
    static const QRegularExpression saveFile(
        u"^(memo\\.txt|backup\\.txt|setting\\.ini)\\.(?=[A-Za-z0-9]*[a-z][A-Za-z0-9]*[A-Z])[A-Za-z0-9]{6}$"_s);
    return link.match(name).hasMatch() || saveFile.match(name).hasMatch();
}

void removeIn(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({u"*.txt.*"_s, u"setting.ini.*"_s},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isLeftover(entry.fileName()))
            QFile::remove(entry.filePath());
    }
}

} // namespace Leftovers
