#pragma once

#include <QPlainTextEdit>

class JoinedUndoSteps;

// The memo's editor: a plain text editor whose document may hold a long line as several
// blocks (memopieces.h). What the user types, pastes, drops, copies and deletes is the memo's
// text: a piece's separator is no line break, is never copied, and is stepped over by
// Backspace and Delete and by every key that moves or deletes (piecekeys.h), in the undo steps
// Qt would make in the whole line (pieceundo.h); a line break typed or pasted into a piece
// starts a line of its own, and text removed anywhere leaves every mark of the pieces around
// it true.
class MemoEdit : public QPlainTextEdit
{
public:
    explicit MemoEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Removes the cursor's selection as one edit that keeps the marks of the pieces around it
    // (memopieces.h), and leaves the caret there.
    void Remove(QTextCursor cursor);
    // Moves a caret left in a block that takes no row beside it.
    void ShowCaret();
    // Inserts `text` at the caret in place of the selection, as one edit.
    void InsertAtCaret(const QString &text);
    // An empty piece takes no row: shows or hides the blocks around an edit.
    void UpdateRows(int position, int charsAdded);

    // Owned by the document.
    JoinedUndoSteps *m_undoSteps;
};

// Makes `memo` hold `text` (lines separated by '\n'), a long line in pieces, with no undo
// history: a loaded memo. The characters the memo refuses (memochars.h) are left out.
void SetMemoText(QPlainTextEdit *memo, QString text);
