#include "fontlist.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// fontconfig's generic families, which Qt lists beside the real ones.
bool isGenericAlias(const QString &family)
{
    static const QStringList aliases = {u"Sans Serif"_s, u"Serif"_s, u"Monospace"_s};
    return aliases.contains(family, Qt::CaseInsensitive);
}

} // namespace

QStringList ScreenFontList(const QStringList &families)
{
    static const QRegularExpression foundryTag(u"\\s*\\[[^\\[\\]]*\\]$"_s);
    QStringList fonts;
    fonts.reserve(families.size() + 1);
    for (const QString &family : families) {
        QString name = family;
        name.remove(foundryTag);
        if (!name.isEmpty() && !isGenericAlias(name))
            fonts.append(name);
    }
    fonts.append(u"Default"_s);
    // One sort and one pass drop the duplicates, so a machine with thousands of families opens
    // the dialog at once. Names that differ only in case keep a fixed order between them.
    std::sort(fonts.begin(), fonts.end(), [](const QString &a, const QString &b) {
        const int caseless = QString::compare(a, b, Qt::CaseInsensitive);
        return caseless != 0 ? caseless < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    return fonts;
}
