/*
 * Cleans and filters the reported names in one pass, then adds the fixed entry and sorts, so even
 * an empty input gives a list of one.
 */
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
    for (const QString &family : families) {
        QString name = family;
        // Stripped before the tests below, so a tagged alias such as "Serif [X]" is dropped too,
        // and a name that is nothing but a tag becomes empty and is skipped.
        name.remove(foundryTag);
        if (!name.isEmpty() && !isGenericAlias(name) && !fonts.contains(name))
            fonts.append(name);
    }
    const QString defaultEntry = u"Default"_s;
    if (!fonts.contains(defaultEntry))
        fonts.append(defaultEntry);
    std::sort(fonts.begin(), fonts.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return fonts;
}
