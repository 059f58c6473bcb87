/*
 * The shared sound is looked up at each beep, so a replacement takes effect from the next
 * MessageBeep() on.
 */
#include "beep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()> &beepSound()
{
    static std::function<void()> sound;
    return sound;
}

} // namespace

void MessageBeep()
{
    if (beepSound())
        beepSound()();
    else
        QApplication::beep();
}

void SetMessageBeepSound(std::function<void()> sound)
{
    beepSound() = std::move(sound);
}
