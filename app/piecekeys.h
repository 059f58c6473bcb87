#pragma once

#include <functional>

class QKeyEvent;
class QPlainTextEdit;
class QTextCursor;

// The keys that move the caret or delete by characters, words and lines, made to step over a
// long line's piece separators (memopieces.h) as if the line were one block: a character key
// never stops on both sides of a separator, a word or a line ends where it ends in the whole
// line, and a caret left at a piece's end goes to the next piece's start, the place a row's
// wrap shows it at.
namespace PieceKeys {

// Runs Qt's own handling of the key (the editor's base keyPressEvent).
using QtKey = std::function<void()>;
// Removes the selection of a cursor as one edit that keeps the pieces' marks around it.
using Remover = std::function<void(const QTextCursor &)>;

// Handles `event` in `memo` if it is one of those keys: with Qt's own handling where no
// separator changes what it does, else here. False for every other key.
bool Handle(QPlainTextEdit *memo, QKeyEvent *event, const QtKey &qtKey, const Remover &remove);

// After Qt's double click at document position `clicked` selected a word of a piece that
// reaches the piece's edge: selects the word as the whole line has it.
void WidenWordSelection(QPlainTextEdit *memo, int clicked);

} // namespace PieceKeys
