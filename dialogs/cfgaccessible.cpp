#include "cfgaccessible.h"

#include "cfg.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A control and the labels it is known by: the heading of its group and, where the group has
// several, what tells it from the others (a label's caption, or the letter in the heading).
// The label that sits right before the control becomes its buddy.
struct ControlLabels
{
    const char *control;
    const char *heading;
    const char *buddy;     // null: no label of its own sits before it
    const char *partLabel; // null: the part is `part`, or none
    const char16_t *part;
};

constexpr ControlLabels Labels[] = {
    {"Edt_Top", "Label2", "Label4", "Label4", nullptr},
    {"Edt_Left", "Label2", "Label6", "Label6", nullptr},
    {"Edt_W", "Label7", "Label7", nullptr, u"横"},
    {"Edt_H", "Label7", nullptr, nullptr, u"縦"},
    {"Edt_BG_R", "Label1", "Label1", nullptr, u"R"},
    {"Edt_BG_G", "Label1", nullptr, nullptr, u"G"},
    {"Edt_BG_B", "Label1", nullptr, nullptr, u"B"},
    {"Edt_FT_R", "Label3", "Label3", nullptr, u"R"},
    {"Edt_FT_G", "Label3", nullptr, nullptr, u"G"},
    {"Edt_FT_B", "Label3", nullptr, nullptr, u"B"},
    {"Box_Font", "Label11", "Label11", nullptr, nullptr},
    {"Edt_FT_SIZE", "Label5", "Label5", nullptr, nullptr},
    {"Edt_SAVE", "Label12", "Label12", "Label13", nullptr},
};

// A heading's words, as a name: without the square that marks it and without the
// parenthesised list of its parts ("■画面サイズ（横×縦）" gives "画面サイズ").
QString HeadingWords(const QString &caption)
{
    static const QRegularExpression parts(u"（[^）]*）$"_s);
    QString words = caption;
    words.remove(parts);
    if (words.startsWith(u'■'))
        words.remove(0, 1);
    return words.trimmed();
}

QAccessibleInterface *DialogFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(TCFGForm::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

// The editable font list. Qt's own interface of a combo box gives it, on Linux, its current
// text as its name and the label only as a relation; this one is named by its label and
// keeps the text as its value, with the list and the line edit as its children.
class FontBoxAccessible : public QAccessibleWidget
{
public:
    explicit FontBoxAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = box()->isEditable();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->lineEdit() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }

    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *FontBoxFactory(const QString &className, QObject *object)
{
    if (className == "QComboBox"_L1 && qobject_cast<TCFGForm *>(object->parent()))
        return new FontBoxAccessible(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void MakeAccessible(TCFGForm *form)
{
    QAccessible::installFactory(DialogFactory);
    QAccessible::installFactory(FontBoxFactory);
    const auto label = [form](const char *name) {
        auto *found = form->findChild<QLabel *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    };
    for (const ControlLabels &labels : Labels) {
        auto *control = form->findChild<QWidget *>(QLatin1String(labels.control));
        Q_ASSERT(control);
        QString name = HeadingWords(label(labels.heading)->text());
        const QString part = labels.partLabel ? label(labels.partLabel)->text()
            : labels.part                     ? QString::fromUtf16(labels.part)
                                              : QString();
        if (!part.isEmpty())
            name += u"（"_s + part + u"）"_s;
        control->setAccessibleName(name);
        if (labels.buddy)
            label(labels.buddy)->setBuddy(control);
    }
}
