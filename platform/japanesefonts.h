#pragma once

#include <QString>

class QWidget;

// The Windows face names of the Japanese Gothic ("ＭＳ ゴシック", monospaced, and
// "ＭＳ Ｐゴシック", proportional), which the settings name, render with the installed
// Japanese Gothic of the same kind. The names themselves stay as they are in setting.ini.
// Call once the application object exists.
void SubstituteWindowsFaceNames();

// The installed family that renders `family`: its substitute for a Windows face name that is
// not installed, else `family` itself. Qt finds a substitute only after asking fontconfig in
// vain for the name itself and for its fallbacks, a fifth of a fresh start's work.
QString RenderingFamily(const QString &family);

// Keeps `widget`'s face, whenever it is set (by a window description, say), in the family that
// renders it, so that Qt never looks a Windows face name up itself; widgets made inside it
// afterwards inherit the installed family.
void KeepRenderingFamily(QWidget *widget);
