#include "focusmark.h"

#include <QPushButton>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

constexpr int MarkWidth = 2;

class FocusMarkStyle : public QProxyStyle
{
public:
    // The application's style underneath; QProxyStyle would otherwise make a style of its own.
    FocusMarkStyle() : QProxyStyle(QApplication::style()->name()) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element != PE_FrameFocusRect || !qobject_cast<const QPushButton *>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        if (!option->state.testFlag(State_KeyboardFocusChange))
            return;
        // The mark runs just inside the button's bevel, clear of its caption.
        const QRect bevel = widget->rect().adjusted(2, 2, -2, -2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.color(QPalette::Highlight), MarkWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A pen of width 2 on a rectangle straddles its edge: draw the rectangle one pixel in.
        painter->drawRect(bevel.adjusted(1, 1, -1, -1));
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
