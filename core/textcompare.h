#pragma once

#include <QStringView>

namespace TextCompare {

// How many characters `a` and `b` have in common at their start (or, `fromEnd`, at their end),
// compared a block at a time: a memo's texts differ by an edit, and share tens of millions of
// characters around it.
qsizetype CommonLength(QStringView a, QStringView b, bool fromEnd);

} // namespace TextCompare
