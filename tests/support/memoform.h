#pragma once

// Driving the real memo window in a test: files beside it, its autosave tick, typing.

#include "main.h"
#include "timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace MemoForm {

// The file's bytes; a null array when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

// One tick of the memo's timer as the event loop delivers it, through the application object,
// which reports what the tick throws; unless told otherwise, the save it asks for then lands
// and is reported. False when no timer is running.
enum class SaveLands { Wait, InItsOwnTime };
inline bool tick(TMainForm &form, SaveLands save = SaveLands::Wait)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(form.Timer);
    if (timers.isEmpty())
        return false;
    QTimerEvent event(timers.first().timerId);
    QCoreApplication::sendEvent(form.Timer, &event);
    if (save == SaveLands::Wait)
        form.WaitForSaves();
    return true;
}

// Types `text` at the end of the memo, as an input method commits it (any characters).
inline void typeAtEnd(QPlainTextEdit *memo, const QString &text)
{
    memo->moveCursor(QTextCursor::End);
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(memo, &event);
}

} // namespace MemoForm
