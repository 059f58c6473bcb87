#pragma once

#include <QStringList>

// The font list of the settings dialog, from the font families the font database reports: one
// entry per family name as a user reads it (the foundry that fontconfig adds to a name several
// foundries share, "Nimbus Sans [URW ]", is dropped, and the names then merge), without the
// generic aliases that stand for other families ("Sans Serif", "Serif", "Monospace"), with
// "Default" among them, sorted without regard to letter case.
QStringList ScreenFontList(const QStringList &families);
