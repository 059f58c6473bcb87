#include "editorwidth.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>

void TakeWidthNow(QPlainTextEdit *editor)
{
    // The editor places its viewport at its own resize, and the viewport's width is the
    // layout's: the editor first, then the viewport.
    for (QWidget *widget : {static_cast<QWidget *>(editor), editor->viewport()}) {
        if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
            continue;
        QResizeEvent resize(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resize);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}
