#include "foreground.h"

#include "windowmanager.h"

#include <QWidget>

void BringToFront(QWidget *window)
{
    // Onto the current workspace first: a window manager that is asked to activate a window
    // on another one would otherwise switch the user's workspace to it.
    MoveToCurrentWorkspace(window);
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    // A compositor that raises a window only at its own command (sway) is asked that way;
    // the window then has the keyboard too, and an activation request would only repeat it.
    if (RaiseThroughCompositor(window))
        return;
    if (!ActivateForUser(window))
        window->activateWindow();
}
