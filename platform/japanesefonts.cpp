#include "japanesefonts.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

#include <algorithm>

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

// Whether a family of that name is installed. Looked up in the list of installed families
// rather than with QFontDatabase::hasFamily, which asks fontconfig to resolve each name as an
// alias: eleven such calls were a third of the start-up's work.
bool IsInstalled(const QStringList &families, const QString &family)
{
    const QString withFoundry = family + u" ["_s;
    return std::any_of(families.begin(), families.end(), [&](const QString &installed) {
        return installed.compare(family, Qt::CaseInsensitive) == 0
            || installed.startsWith(withFoundry, Qt::CaseInsensitive);
    });
}

// Sets a watched widget's face again in the family that renders it, at every change. The
// filter runs before the widget's own handler: the widget handles the change to the installed
// family only, and lays its text out once.
class RenderingFamilyKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange) {
            auto *widget = static_cast<QWidget *>(watched);
            QFont face = widget->font();
            const QString family = RenderingFamily(face.family());
            // Once set, the family is its own rendering family: no second round.
            if (family.compare(face.family(), Qt::CaseInsensitive) != 0) {
                face.setFamily(family);
                widget->setFont(face);
                // The widget has handled that change; the one to the name is past.
                return true;
            }
        }
        return false;
    }
};

} // namespace

QString RenderingFamily(const QString &family)
{
    // The first substitute (Qt keeps it in lower case, and matches families in any case).
    return QFont::substitute(family);
}

void SubstituteWindowsFaceNames()
{
    const QStringList families = QFontDatabase::families();
    for (const FaceSubstitutes &face : Substitutes) {
        // A family of that name installed (from a Windows font folder, say) is used as is.
        if (IsInstalled(families, face.windowsName))
            continue;
        QStringList installed;
        for (const QString &family : face.linuxFamilies)
            if (IsInstalled(families, family))
                installed << family;
        QFont::insertSubstitutions(face.windowsName, installed);
    }
}

void KeepRenderingFamily(QWidget *widget)
{
    widget->installEventFilter(new RenderingFamilyKeeper(widget));
}
