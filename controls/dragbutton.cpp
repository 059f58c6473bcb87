#include "dragbutton.h"

#include "numeditlogic.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

TDragButton::TDragButton(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Filled with the button face; without its own role it would take the field's (Base).
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    // A short name for assistive technology: "drag to change".
    setAccessibleName(QStringLiteral("ドラッグで増減"));
    // The field shows an I-beam; the handle is a button.
    setCursor(Qt::ArrowCursor);
    // Moves arrive also with no button held, as a panel's do; the field decides what they mean.
    setMouseTracking(true);
    // A right press drags like any other; on X11 the context menu would open on the press,
    // take the release, and leave the drag running. Nor may the field's menu open from here.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TDragButton::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TDragButton::setCaptionColor(const QColor &color)
{
    if (color == m_captionColor)
        return;
    m_captionColor = color;
    update();
}

void TDragButton::setCaptionPointSize(int points)
{
    m_captionPointSize = points;
    QFont captionFont = font();
    // QFont refuses sizes below 1 point with a warning.
    captionFont.setPointSize(std::max(1, points));
    setFont(captionFont);
}

QColor TDragButton::Color() const
{
    return palette().color(QPalette::Button);
}

void TDragButton::setColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Button, color);
    setPalette(pal);
}

void TDragButton::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(InkOn(m_captionColor, palette().color(QPalette::Button)));
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

void TDragButton::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_heldButtons |= event->button();
    m_lastPos = pos;
    emit MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TDragButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_heldButtons &= ~event->button();
    m_lastPos = pos;
    emit MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TDragButton::mouseMoveEvent(QMouseEvent *event)
{
    // None of the buttons pressed here is down any longer: their release went elsewhere.
    if (m_heldButtons && !(event->buttons() & m_heldButtons))
        EndLostPress();
    const QPoint pos = event->position().toPoint();
    m_lastPos = pos;
    emit MouseMove(event->modifiers(), pos.x(), pos.y());
}

void TDragButton::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void TDragButton::hideEvent(QHideEvent *event)
{
    EndLostPress();
    QFrame::hideEvent(event);
}

void TDragButton::EndLostPress()
{
    if (!m_heldButtons)
        return;
    // The lowest of the held buttons stands for the press; the field ends its drag on any.
    const auto button = Qt::MouseButton(m_heldButtons.toInt() & -m_heldButtons.toInt());
    m_heldButtons = {};
    emit MouseUp(button, QGuiApplication::keyboardModifiers(), m_lastPos.x(), m_lastPos.y());
}
