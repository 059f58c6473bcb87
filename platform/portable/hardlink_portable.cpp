#include "hardlink.h"

// Without hard links the backup is a copy of the bytes.
bool HardLinkOver(const QString &, const QString &)
{
    return false;
}
