#pragma once

// Closes every error report (a modal message box) that comes up while it lives, noting
// "title: text" for each (and " | note" for a note under the text), so that a test can run
// the real program's failures to the end.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class ErrorReports
{
public:
    ErrorReports()
    {
        // Polls, rather than a single shot, so that a box opened late is closed all the same.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QString kind = box->icon() == QMessageBox::Critical
                                     ? QString() : QStringLiteral("(not an error box) ");
            // A note under the message follows it after " | ".
            const QString note = box->informativeText().isEmpty()
                                     ? QString() : QStringLiteral(" | ") + box->informativeText();
            seen.append(kind + box->windowTitle() + QStringLiteral(": ") + box->text() + note);
            box->done(QMessageBox::Ok);
        });
        m_timer.start(10);
    }

    QStringList seen;

private:
    QTimer m_timer;
};
