#pragma once

// The Windows face names of the Japanese Gothic ("ＭＳ ゴシック", monospaced, and
// "ＭＳ Ｐゴシック", proportional), which the settings name, render with the installed
// Japanese Gothic of the same kind. The names themselves stay as they are in setting.ini.
// Call once the application object exists.
void SubstituteWindowsFaceNames();
