#include "focusmark.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

constexpr int MarkWidth = 2;
// From the button's edge to the mark: its bevel's outline and highlight.
constexpr int MarkInset = 2;

class FocusMarkStyle : public QProxyStyle
{
public:
    // The application's style underneath; QProxyStyle would otherwise make a style of its own.
    FocusMarkStyle() : QProxyStyle(QApplication::style()->name()) {}

    // The whole button as the style draws it, then the mark over its face. (Fusion shows
    // the focus only in the bevel's outline and draws no focus frame for a push button.)
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !qobject_cast<const QPushButton *>(widget))
            return;
        if (!option->state.testFlag(State_HasFocus)
            || !option->state.testFlag(State_KeyboardFocusChange))
            return;
        // The mark runs just inside the button's bevel, clear of its caption.
        const QRect inside = option->rect.adjusted(MarkInset, MarkInset, -MarkInset, -MarkInset);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QBrush ink = option->palette.brush(QPalette::Highlight);
        painter->fillRect(QRect(inside.left(), inside.top(), inside.width(), MarkWidth), ink);
        painter->fillRect(QRect(inside.left(), inside.bottom() - MarkWidth + 1, inside.width(),
                                MarkWidth), ink);
        painter->fillRect(QRect(inside.left(), inside.top(), MarkWidth, inside.height()), ink);
        painter->fillRect(QRect(inside.right() - MarkWidth + 1, inside.top(), MarkWidth,
                                inside.height()), ink);
        painter->restore();
    }
};

} // namespace

void ShowFocusMark(QPushButton *button)
{
    // One style for every such button, gone with the application.
    static QPointer<FocusMarkStyle> style;
    if (!style) {
        style = new FocusMarkStyle;
        style->setParent(qApp);
    }
    button->setStyle(style);
}
