#include "nativebutton.h"

// Native events are not read here: a blocked window's clicks stay with Qt.
Qt::MouseButton NativeButtonRelease(const QByteArray &, void *, WId)
{
    return Qt::NoButton;
}
