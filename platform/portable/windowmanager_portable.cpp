/*
 * Leaves every window as it is; false tells the caller nothing was raised.
 */
#include "windowmanager.h"

void ForbidMoveResize(QWidget *) {}
void MoveToCurrentWorkspace(QWidget *) {}

bool ActivateForUser(QWidget *)
{
    return false;
}

void WatchNativeWindowDestroyed(QWidget *, std::function<void()>) {}

bool RaiseThroughCompositor(QWidget *)
{
    return false;
}
