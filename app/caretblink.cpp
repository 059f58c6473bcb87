#include "caretblink.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

CaretBlink::CaretBlink(QWidget *editor, int idleMs) : QObject(editor)
{
    // One countdown a spell of input, not a ticking timer: an idle program must not wake.
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &CaretBlink::Rest);

    editor->installEventFilter(this);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(editor))
        area->viewport()->installEventFilter(this);
    if (editor->hasFocus())
        m_idle.start();
}

CaretBlink::~CaretBlink()
{
    Wake();
}

bool CaretBlink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
        // Woken before the editor handles the event, so that the cursor it moves is drawn.
        Wake();
        m_idle.start();
        break;
    case QEvent::FocusOut:
        Wake();
        m_idle.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlink::Rest()
{
    if (m_resting)
        return;
    QStyleHints *hints = QGuiApplication::styleHints();
    m_flashTime = hints->cursorFlashTime();
    m_resting = true;
    // The text control stops its blink timer and shows the cursor, steady.
    hints->setCursorFlashTime(0);
}

void CaretBlink::Wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
