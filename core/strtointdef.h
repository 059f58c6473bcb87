#pragma once

#include <QStringView>

// Reads a whole text as a signed 32-bit integer, or gives `def`.
// Leading spaces are skipped. Decimal: an optional sign, then digits to the end, within the
// 32-bit range. Hexadecimal: "$", "x", "X", "0x" or "0X" (no sign), then at most eight
// significant hex digits to the end, taken as a 32-bit pattern ("$FFFFFFFF" is -1).
// Anything else (empty, trailing characters, a lone sign or prefix) gives `def`.
int StrToIntDef(QStringView text, int def);
