#pragma once

class QPushButton;

// Gives `button` a focus mark that can be seen: a 2-pixel line in the palette's highlight
// colour inside its edge, where the desktop's style draws a faint 1-pixel one (Fusion's is
// the highlight at a third of its strength). Only the mark changes; the button is drawn by
// the desktop's style as before, and the mark shows when the style's own would (the focus
// came by the keyboard).
void ShowFocusMark(QPushButton *button);
