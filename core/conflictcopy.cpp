#include "conflictcopy.h"

using namespace Qt::StringLiterals;

namespace ConflictCopy {

// Told by plain comparisons: a pattern would bring in the regular-expression engine at every
// tick.
bool IsCopyOfMemo(const QString &fileName)
{
    const QString name = fileName.toLower();
    // Syncthing: memo.sync-conflict-<anything>.txt
    const QStringView syncthing = u"memo.sync-conflict-";
    if (name.startsWith(syncthing) && name.endsWith(u".txt")
        && name.size() >= syncthing.size() + 4)
        return true;
    // Nextcloud and Dropbox: memo (<anything>conflicted copy<anything>).txt
    const QStringView open = u"memo (";
    const QStringView close = u").txt";
    return name.startsWith(open) && name.endsWith(close)
        && name.size() >= open.size() + close.size()
        && QStringView(name)
               .mid(open.size(), name.size() - open.size() - close.size())
               .contains(u"conflicted copy");
}

QString AsideName(const QString &fileName)
{
    return fileName + u".merged"_s;
}

} // namespace ConflictCopy
