#include "windowmanager.h"

void ForbidMoveResize(QWidget *) {}
void MoveToCurrentWorkspace(QWidget *) {}
