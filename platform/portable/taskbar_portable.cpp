/*
 * Does nothing here, so a window keeps whatever taskbar entry it gets.
 */
#include "taskbar.h"

void SkipTaskbar(QWidget *) {}
