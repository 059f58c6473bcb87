#include "conflictcopy.h"

namespace ConflictCopy {

namespace {

// Told by plain comparisons: a pattern would bring in the regular-expression engine at every
// tick.
bool IsCopyOf(const QString &fileName, QStringView stem, QStringView extension)
{
    const QString name = fileName.toLower();
    if (name.size() < stem.size() + extension.size() || !name.startsWith(stem)
        || !name.endsWith(extension))
        return false;
    const QStringView middle =
        QStringView(name).sliced(stem.size(), name.size() - stem.size() - extension.size());
    // Syncthing: <stem>.sync-conflict-<anything><extension>
    if (middle.startsWith(u".sync-conflict-"))
        return true;
    // Nextcloud and Dropbox: <stem> (<anything>conflicted copy<anything>)<extension>
    return middle.size() >= 3 && middle.startsWith(u" (") && middle.endsWith(u")")
        && middle.contains(u"conflicted copy");
}

} // namespace

bool IsCopyOfMemo(const QString &fileName)
{
    return IsCopyOf(fileName, u"memo", u".txt");
}

bool IsCopyOfSettings(const QString &fileName)
{
    return IsCopyOf(fileName, u"setting", u".ini");
}

} // namespace ConflictCopy
