#pragma once

class QWidget;

// Brings a window back from wherever it is: un-minimised, onto the workspace the user is
// on, in front of the others and with the keyboard.
void BringToFront(QWidget *window);
