#pragma once

class QPushButton;

// Gives `button` a focus mark that can be seen: a ring 2 pixels wide in the palette's
// highlight colour just inside its bevel (Fusion's blue on its grey face is over 3:1), where
// the desktop's style shows only a faint 1-pixel outline. Everything else is drawn by the
// desktop's style as before, and the mark shows when the style's own focus does: when the
// focus came by the keyboard.
void ShowFocusMark(QPushButton *button);
