#include "piecekeys.h"

#include "memopieces.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdlib>
#include <utility>
#include <vector>

namespace PieceKeys {

namespace {

// The separator at `position` is a piece's, not a line break of the memo.
bool SoftSeparatorAt(const QTextDocument *document, int position)
{
    return document->characterAt(position) == QChar::ParagraphSeparator
        && MemoPieces::Continues(document->findBlock(position + 1));
}

// The block is one of a line held in more than one piece.
bool InPiecedLine(const QTextBlock &block)
{
    return MemoPieces::Continues(block) || MemoPieces::Continues(block.next());
}

QTextBlock LineFirst(QTextBlock block)
{
    while (MemoPieces::Continues(block))
        block = block.previous();
    return block;
}

QTextBlock LineLast(QTextBlock block)
{
    while (MemoPieces::Continues(block.next()))
        block = block.next();
    return block;
}

int BlockEnd(const QTextBlock &block)
{
    return block.position() + block.length() - 1;
}

// The place of `position` as the row's wrap shows it: a caret at a piece's end goes on over
// the separators to the start of the next piece with text, where the line's row goes on.
int Shown(const QTextDocument *document, int position)
{
    int after = position;
    while (SoftSeparatorAt(document, after))
        ++after;
    return document->findBlock(after).length() > 1 ? after : position;
}

// A stretch of a line's consecutive pieces, joined as the line's own text.
class Window
{
public:
    Window(const QTextBlock &first, const QTextBlock &last)
    {
        for (QTextBlock block = first;; block = block.next()) {
            m_pieces.push_back({block.position(), m_text.size(), block.length() - 1});
            m_text += block.text();
            if (block == last)
                break;
        }
    }

    const QString &Text() const { return m_text; }

    // The offset in the window of a document position inside it.
    qsizetype OffsetOf(int position) const
    {
        for (const Piece &piece : m_pieces) {
            if (position <= piece.position + piece.length)
                return piece.start + (position - piece.position);
        }
        return m_text.size();
    }

    // The document position of `offset`; where it falls on the edge of pieces, the start of
    // the last piece there (`after`) or the end of the first.
    int PositionOf(qsizetype offset, bool after) const
    {
        const Piece *chosen = nullptr;
        for (const Piece &piece : m_pieces) {
            if (piece.start > offset)
                break;
            if (offset <= piece.start + piece.length) {
                chosen = &piece;
                if (!after)
                    break;
            }
        }
        return chosen->position + int(offset - chosen->start);
    }

private:
    struct Piece
    {
        int position;
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    std::vector<Piece> m_pieces;
};

// Where a word move from `position` ends in its whole line, laid out as Qt lays a block out
// for the move; -1 at the line's edge, where the move leaves the line as Qt's own does. The
// window grows by doubling until the move ends inside it: a run of many pieces costs what
// its length does.
int WordMove(const QTextDocument *document, int position, bool forward, bool after)
{
    const QTextBlock block = document->findBlock(position);
    QTextBlock first = forward && MemoPieces::Continues(block) ? block.previous() : block;
    QTextBlock last = !forward && MemoPieces::Continues(block.next()) ? block.next() : block;
    for (int more = 1;; more *= 2) {
        if (forward) {
            for (int i = 0; i < more && MemoPieces::Continues(last.next()); ++i)
                last = last.next();
        } else {
            for (int i = 0; i < more && MemoPieces::Continues(first); ++i)
                first = first.previous();
        }
        const Window window(first, last);
        const qsizetype from = window.OffsetOf(position);
        QTextLayout layout(window.Text());
        if (forward) {
            if (from == window.Text().size() && !MemoPieces::Continues(last.next()))
                return -1;
            const qsizetype to = layout.nextCursorPosition(int(from), QTextLayout::SkipWords);
            if (to < window.Text().size() || !MemoPieces::Continues(last.next()))
                return window.PositionOf(to, after);
        } else {
            if (from == 0 && !MemoPieces::Continues(first))
                return -1;
            const qsizetype to = layout.previousCursorPosition(int(from), QTextLayout::SkipWords);
            if (to > 0 || !MemoPieces::Continues(first))
                return window.PositionOf(to, after);
        }
    }
}

// The word at `position` as Qt's double click selects it in the whole line, as a document
// selection; the line's text around it is put in a document of its own, grown by doubling
// until the word lies inside it.
std::pair<int, int> WordAt(const QTextDocument *document, int position)
{
    QTextBlock first = document->findBlock(position);
    QTextBlock last = first;
    for (int more = 1;; more *= 2) {
        for (int i = 0; i < more && MemoPieces::Continues(first); ++i)
            first = first.previous();
        for (int i = 0; i < more && MemoPieces::Continues(last.next()); ++i)
            last = last.next();
        const Window window(first, last);
        QTextDocument line(window.Text());
        QTextCursor word(&line);
        word.setPosition(int(window.OffsetOf(position)));
        word.select(QTextCursor::WordUnderCursor);
        const bool open = (word.selectionStart() == 0 && MemoPieces::Continues(first))
            || (word.selectionEnd() == window.Text().size()
                && MemoPieces::Continues(last.next()));
        if (!open)
            return {window.PositionOf(word.selectionStart(), true),
                    window.PositionOf(word.selectionEnd(), false)};
    }
}

void Place(QPlainTextEdit *memo, QTextCursor cursor, int position, QTextCursor::MoveMode mode)
{
    cursor.setPosition(position, mode);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}

// Qt's move by a character, made again where it only crossed a separator.
void CharacterMove(QPlainTextEdit *memo, const QtKey &qtKey)
{
    const QTextDocument *document = memo->document();
    int from = memo->textCursor().position();
    qtKey();
    for (int now = memo->textCursor().position();
         std::abs(now - from) == 1 && SoftSeparatorAt(document, std::min(now, from));
         now = memo->textCursor().position()) {
        from = now;
        qtKey();
    }
}

// After a move, a caret left at a piece's end shows where the row's wrap shows it.
void ShowAtWrap(QPlainTextEdit *memo)
{
    const QTextCursor cursor = memo->textCursor();
    const int shown = Shown(memo->document(), cursor.position());
    if (shown != cursor.position())
        Place(memo, cursor, shown,
              cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
}

bool IsCharacterMove(QKeyEvent *event)
{
    return event == QKeySequence::MoveToNextChar || event == QKeySequence::MoveToPreviousChar
        || event == QKeySequence::SelectNextChar || event == QKeySequence::SelectPreviousChar;
}

bool IsEndOfRow(QKeyEvent *event)
{
    return event == QKeySequence::MoveToEndOfLine || event == QKeySequence::SelectEndOfLine;
}

} // namespace

bool Handle(QPlainTextEdit *memo, QKeyEvent *event, const QtKey &qtKey, const Remover &remove)
{
    QTextDocument *document = memo->document();
    // A caret a click left at a piece's end is where the row's wrap shows it, for every key.
    if (!memo->textCursor().hasSelection())
        ShowAtWrap(memo);
    QTextCursor cursor = memo->textCursor();
    const int position = cursor.position();
    if (IsCharacterMove(event)) {
        CharacterMove(memo, qtKey);
        ShowAtWrap(memo);
        return true;
    }
    if (IsEndOfRow(event)) {
        qtKey();
        // Qt ends a row that wraps before the space it wraps after; a piece's end is such a
        // row's end.
        const QTextCursor moved = memo->textCursor();
        const int end = moved.position();
        const QTextBlock block = moved.block();
        if (end == BlockEnd(block) && end > block.position() && SoftSeparatorAt(document, end)
            && document->characterAt(end - 1).isSpace())
            Place(memo, moved, end - 1,
                  moved.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        else
            ShowAtWrap(memo);
        return true;
    }
    const QTextBlock block = cursor.block();
    if (!InPiecedLine(block))
        return false;

    const auto wordMove = [&](bool forward, QTextCursor::MoveMode mode) {
        const int to = WordMove(document, position, forward, true);
        if (to < 0)
            qtKey();
        else
            Place(memo, cursor, to, mode);
    };
    if (event == QKeySequence::MoveToNextWord)
        wordMove(true, QTextCursor::MoveAnchor);
    else if (event == QKeySequence::SelectNextWord)
        wordMove(true, QTextCursor::KeepAnchor);
    else if (event == QKeySequence::MoveToPreviousWord)
        wordMove(false, QTextCursor::MoveAnchor);
    else if (event == QKeySequence::SelectPreviousWord)
        wordMove(false, QTextCursor::KeepAnchor);
    else if (event == QKeySequence::MoveToStartOfBlock)
        Place(memo, cursor, LineFirst(block).position(), QTextCursor::MoveAnchor);
    else if (event == QKeySequence::SelectStartOfBlock)
        Place(memo, cursor, LineFirst(block).position(), QTextCursor::KeepAnchor);
    else if (event == QKeySequence::MoveToEndOfBlock)
        Place(memo, cursor, BlockEnd(LineLast(block)), QTextCursor::MoveAnchor);
    else if (event == QKeySequence::SelectEndOfBlock)
        Place(memo, cursor, BlockEnd(LineLast(block)), QTextCursor::KeepAnchor);
    else if (event == QKeySequence::DeleteEndOfLine) {
        // To the line's end, from the caret (a selection's other end stays).
        cursor.setPosition(BlockEnd(LineLast(block)), QTextCursor::KeepAnchor);
        if (cursor.hasSelection())
            remove(cursor);
    } else if (!cursor.hasSelection()
               && (event == QKeySequence::DeleteStartOfWord
                   || event == QKeySequence::DeleteEndOfWord)) {
        const bool forward = event == QKeySequence::DeleteEndOfWord;
        // The separator at the word's edge stays, on the side away from the caret.
        const int to = WordMove(document, position, forward, !forward);
        // At the line's edge: two lines joined, as the editor joins them.
        if (to < 0)
            return false;
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        remove(cursor);
    } else {
        return false;
    }
    return true;
}

void WidenWordSelection(QPlainTextEdit *memo, int clicked)
{
    const QTextDocument *document = memo->document();
    QTextCursor cursor = memo->textCursor();
    if (!cursor.hasSelection())
        return;
    const QTextBlock block = document->findBlock(clicked);
    const bool reachesEdge = (cursor.selectionStart() == block.position()
                              && MemoPieces::Continues(block))
        || (cursor.selectionEnd() == BlockEnd(block) && MemoPieces::Continues(block.next()));
    if (!reachesEdge)
        return;
    const auto [start, end] = WordAt(document, clicked);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

} // namespace PieceKeys
