#include "screensize.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

QSize primarySize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

int ScreenWidth() { return primarySize().width(); }
int ScreenHeight() { return primarySize().height(); }
