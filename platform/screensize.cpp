#include "screensize.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The primary screen's size; where it has none (an X server whose outputs are all off reports
// a 0 x 0 screen), the size of the whole virtual desktop. Still none: an empty size, which the
// clip to the screen leaves alone.
QSize primarySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QSize size = screen->geometry().size();
    return size.isEmpty() ? screen->virtualSize() : size;
}

} // namespace

int ScreenWidth() { return primarySize().width(); }
int ScreenHeight() { return primarySize().height(); }
