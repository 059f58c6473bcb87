/*
 * Filters text in place, judging each UTF-16 unit alone.
 */
#include "memochars.h"

namespace MemoChars {

bool IsRefused(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 0xFDD0 || u == 0xFDD1;
}

bool DropRefused(QString &text)
{
    // Removal can only shrink the text, so comparing sizes reveals it.
    const qsizetype before = text.size();
    text.removeIf(IsRefused);
    return text.size() != before;
}

} // namespace MemoChars
