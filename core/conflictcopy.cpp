#include "conflictcopy.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace ConflictCopy {

bool IsCopyOfMemo(const QString &fileName)
{
    static const QRegularExpression syncthing(u"^memo\\.sync-conflict-[^/]*\\.txt$"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression conflicted(u"^memo \\([^/]*conflicted copy[^/]*\\)\\.txt$"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    return syncthing.match(fileName).hasMatch() || conflicted.match(fileName).hasMatch();
}

QString AsideName(const QString &fileName)
{
    return fileName + u".merged"_s;
}

} // namespace ConflictCopy
