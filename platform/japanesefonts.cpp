#include "japanesefonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

struct FaceSubstitutes
{
    QString windowsName;
    QStringList linuxFamilies; // in order of preference
};

// Without these Qt falls back to the default family (a proportional Latin one, whose
// Japanese comes from yet another font).
const FaceSubstitutes Substitutes[] = {
    {u"ＭＳ ゴシック"_s,
     {u"IPAGothic"_s, u"Noto Sans Mono CJK JP"_s, u"TakaoGothic"_s, u"VL Gothic"_s}},
    {u"ＭＳ Ｐゴシック"_s,
     {u"IPAPGothic"_s, u"Noto Sans CJK JP"_s, u"TakaoPGothic"_s, u"VL PGothic"_s,
      u"IPAexGothic"_s}},
};

} // namespace

void SubstituteWindowsFaceNames()
{
    for (const FaceSubstitutes &face : Substitutes) {
        // A family of that name installed (from a Windows font folder, say) is used as is.
        if (QFontDatabase::hasFamily(face.windowsName))
            continue;
        QStringList installed;
        for (const QString &family : face.linuxFamilies)
            if (QFontDatabase::hasFamily(family))
                installed << family;
        QFont::insertSubstitutions(face.windowsName, installed);
    }
}
