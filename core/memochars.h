#pragma once

#include <QString>

// The characters the memo's text refuses where they would enter it (a paste, a drop, an input
// method's commit, a text loaded or merged into the editor): U+0000, which memo.txt cannot
// hold (its text ends at a zero byte), and U+FDD0 and U+FDD1, which Qt's text document keeps
// for its frames and turns into line breaks. Every other character stays as it is: U+FEFF,
// U+FFFC and the private-use characters that stand for undecodable bytes (AnsiText) are text
// there; U+2028 and U+2029, Unicode's line and paragraph separators, are the memo's line break.
namespace MemoChars {

bool IsRefused(QChar c);

// Removes the refused characters from `text`; true when there was one.
bool DropRefused(QString &text);

} // namespace MemoChars
