#pragma once

#include <QByteArray>
#include <QWindow>

// A mouse button released over the native window `window`, read from a native event as
// QAbstractNativeEventFilter gets it: Qt::NoButton for any other event (and where the
// platform's events are not known here). Lets a window that a modal box blocks (Qt then
// drops its mouse events) still see its clicks.
Qt::MouseButton NativeButtonRelease(const QByteArray &eventType, void *message, WId window);
