/*
 * Leaves windows as they are; the false result sends the caller to an ordinary activation request.
 */
#include "windowmanager.h"

void ForbidMoveResize(QWidget *) {}
void MoveToCurrentWorkspace(QWidget *) {}

bool ActivateForUser(QWidget *)
{
    return false;
}
