#include "powercutmodel.h"

#include "../../support/scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <unistd.h>

using namespace Qt::StringLiterals;
using ScratchFiles::readBytes;
using ScratchFiles::writeBytes;

namespace PowerCut {

QString RebuildFolders(const QString &side, const QStringList &folders)
{
    if (!QFileInfo::exists(side + u"/names-0"_s))
        return u"the model has no names: was the disk preloaded?"_s;
    // Outer folders first: a folder whose name never reached the disk is gone with its files.
    for (int k = 0; k < folders.size(); ++k) {
        if (!QFileInfo(folders[k]).isDir())
            continue;
        const QByteArray names = readBytes(side + u"/names-%1"_s.arg(k));
        QStringList folderNames;
        for (const QByteArray &line : names.split('\n')) {
            if (line.startsWith("dir\t"))
                folderNames << QFile::decodeName(line.mid(4));
        }
        for (const QString &name : QDir(folders[k]).entryList(QDir::Dirs | QDir::NoDotAndDotDot
                                                               | QDir::Hidden)) {
            if (!folderNames.contains(name)
                && !QDir(folders[k] + u"/"_s + name).removeRecursively())
                return u"cannot remove "_s + name;
        }
        // Files the model leaves out (the program in its own folder) stay as they are, and so
        // do symbolic links: the program never makes or removes one, and a test's was on the
        // disk before the run.
        const QStringList ignored =
            qEnvironmentVariable("POWERCUT_IGNORE").split(u':', Qt::SkipEmptyParts);
        for (const QString &name : QDir(folders[k]).entryList(QDir::Files | QDir::Hidden)) {
            if (QFileInfo(folders[k] + u"/"_s + name).isSymLink())
                continue;
            if (!ignored.contains(name) && !QFile::remove(folders[k] + u"/"_s + name))
                return u"cannot remove "_s + name;
        }
        // A file under two names gets both again, as hard links.
        QMap<QByteArray, QString> madeFor;
        for (const QByteArray &line : names.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0 || line.startsWith("dir\t"))
                continue;
            const QByteArray id = line.left(tab);
            const QString path = folders[k] + u"/"_s + QFile::decodeName(line.mid(tab + 1));
            if (madeFor.contains(id)) {
                if (::link(QFile::encodeName(madeFor[id]).constData(),
                           QFile::encodeName(path).constData())
                    != 0)
                    return u"cannot link "_s + path;
                continue;
            }
            // Never synced: the disk holds none of its bytes.
            const QByteArray data = readBytes(side + u"/data/"_s + QString::fromLatin1(id));
            writeBytes(path, data.isNull() ? QByteArray("") : data);
            madeFor.insert(id, path);
        }
    }
    return {};
}

} // namespace PowerCut
