/*
 * Draws the two arrow buttons and produces their clicks, including the repeats while one is held.
 * A left press starts a timer, whose ticks emit clicked as long as the button is down; release,
 * hiding, disabling or a lost mouse grab stops it. The pair forwards clicked as UpClick or
 * DownClick, so a release, a repeat and a click() from code look alike to the field.
 */
#include "rspinbutton.h"

#include "numeditlogic.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimerEvent>

TArrowButton::TArrowButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TArrowButton::setGlyph(const QImage &bitmap)
{
    if (bitmap.isNull()) {
        m_glyph = QPixmap();
    } else {
        // In an indexed image setPixel takes a palette index; this format takes colours and has
        // the alpha that transparency needs.
        QImage glyph = bitmap.convertToFormat(QImage::Format_ARGB32);
        // Read before the loop, which clears this very pixel.
        const QRgb transparent = glyph.pixel(0, glyph.height() - 1);
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                if (glyph.pixel(x, y) == transparent)
                    glyph.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
        m_glyph = QPixmap::fromImage(glyph);
    }
    update();
}

void TArrowButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawPrimitive(QStyle::PE_PanelButtonBevel, option);
    if (m_glyph.isNull())
        return;
    QPixmap glyph = isEnabled()
        ? m_glyph
        : style()->generatedIconPixmap(QIcon::Disabled, m_glyph, &option);
    // The black glyph, drawn in the ink that shows on this face (white on a dark palette's).
    if (const QColor ink = InkOn(Qt::black, palette().color(QPalette::Button));
        isEnabled() && ink != Qt::black) {
        // SourceIn keeps the glyph's alpha and replaces its colour, so the transparent surround
        // stays clear. The painter works on a copy; m_glyph remains black for the next palette.
        QPainter tint(&glyph);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), ink);
    }
    QPoint topLeft((width() - glyph.width()) / 2, (height() - glyph.height()) / 2);
    if (isDown())
        topLeft += QPoint(1, 1);
    painter.drawPixmap(topLeft, glyph);
}

void TArrowButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    // The base class has set the down state by now, so a press it did not accept starts no timer.
    if (event->button() == Qt::LeftButton && isDown()) {
        m_pastFirstRepeat = false;
        m_repeatTimer.start(TRSpinButton::RepeatDelay, Qt::PreciseTimer, this);
    }
}

void TArrowButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Stopped before the base class emits its click, so that no tick can add another while the
    // handlers run. Held for 650 ms, the button clicks at 400, 500 and 600 and once more on
    // release.
    if (event->button() == Qt::LeftButton)
        StopRepeating();
    QAbstractButton::mouseReleaseEvent(event);
}

void TArrowButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_repeatTimer.timerId()) {
        QAbstractButton::timerEvent(event);
        return;
    }
    // The restart comes before the click: a handler that disables or hides the button stops the
    // timer, and restarting afterwards would revive it.
    if (!m_pastFirstRepeat) {
        m_pastFirstRepeat = true;
        m_repeatTimer.start(TRSpinButton::RepeatInterval, Qt::PreciseTimer, this);
    }
    // The button is down exactly while the pointer that pressed it is over it.
    if (isDown())
        emit clicked();
}

void TArrowButton::hideEvent(QHideEvent *event)
{
    StopRepeating();
    QAbstractButton::hideEvent(event);
}

void TArrowButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        StopRepeating();
    QAbstractButton::changeEvent(event);
}

bool TArrowButton::event(QEvent *event)
{
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        EndLostPress();
    return QAbstractButton::event(event);
}

void TArrowButton::StopRepeating()
{
    m_repeatTimer.stop();
}

void TArrowButton::EndLostPress()
{
    // A running timer marks a held left press. After an ordinary release it is already stopped,
    // and these events change nothing.
    if (!m_repeatTimer.isActive())
        return;
    StopRepeating();
    setDown(false);
}

TRSpinButton::TRSpinButton(QWidget *parent)
    : QWidget(parent), m_up(new TArrowButton(this)), m_down(new TArrowButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setMinimumWidth(MinimumWidth);
    // Short names for assistive technology: "up and down", "increase", "decrease".
    setAccessibleName(QStringLiteral("増減"));
    m_up->setAccessibleName(QStringLiteral("増やす"));
    m_down->setAccessibleName(QStringLiteral("減らす"));
    connect(m_up, &QAbstractButton::clicked, this, &TRSpinButton::UpClick);
    connect(m_down, &QAbstractButton::clicked, this, &TRSpinButton::DownClick);
}

void TRSpinButton::resizeEvent(QResizeEvent *)
{
    // The upper button takes the top half; the lower one the rest, overlapping it by a pixel.
    const int upperHeight = height() / 2;
    // At height 21 the upper button covers rows 0 to 9 and the lower one, 12 high, rows 9 to 20.
    m_up->setGeometry(0, 0, width(), upperHeight);
    m_down->setGeometry(0, upperHeight - 1, width(), height() - upperHeight + 1);
}
