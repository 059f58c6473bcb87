#pragma once

#include <functional>

// The default beep, as the Windows MessageBeep(MB_OK) gave it: QApplication::beep().
void MessageBeep();

// Puts `sound` in place of the beep (tests count beeps this way, since the offscreen
// platform is silent); an empty function restores QApplication::beep().
void SetMessageBeepSound(std::function<void()> sound);
