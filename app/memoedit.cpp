#include "memoedit.h"

#include "memopieces.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

bool IsBackspace(QKeyEvent *event)
{
    return (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        || event == QKeySequence::DeleteStartOfWord;
}

bool IsDelete(QKeyEvent *event)
{
    return event == QKeySequence::Delete || event == QKeySequence::DeleteEndOfWord;
}

bool DeletesInLine(QKeyEvent *event)
{
    return event == QKeySequence::DeleteEndOfLine || event == QKeySequence::DeleteCompleteLine;
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { UpdateRows(position, charsAdded); });
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || !MemoPieces::HasPieces(document())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    if (event == QKeySequence::InsertParagraphSeparator
        && MemoPieces::Continues(document()->findBlock(cursor.selectionStart()))) {
        // Qt would give the new line the mark of the piece it splits.
        InsertAtCaret(u"\n"_s);
        return;
    }
    // Both sides of a piece's separator are the same place in the memo's text: the caret
    // moves to the side where the key deletes a character of it, not the separator.
    if (!cursor.hasSelection() && IsBackspace(event)) {
        while (cursor.atBlockStart() && MemoPieces::Continues(cursor.block()))
            cursor.setPosition(cursor.position() - 1);
        setTextCursor(cursor);
    } else if (!cursor.hasSelection() && IsDelete(event)) {
        while (cursor.atBlockEnd() && MemoPieces::Continues(cursor.block().next()))
            cursor.setPosition(cursor.position() + 1);
        setTextCursor(cursor);
    }
    // A key that may remove a separator, with the selection or beside the caret.
    const bool removes = event != QKeySequence::Undo && event != QKeySequence::Redo
        && (cursor.hasSelection() || DeletesInLine(event)
            || ((IsBackspace(event) || IsDelete(event))
                && (cursor.atBlockStart() || cursor.atBlockEnd())));
    if (removes)
        KeepingMarks([&] { QPlainTextEdit::keyPressEvent(event); });
    else
        QPlainTextEdit::keyPressEvent(event);
    // A caret left in a block that takes no row moves to the same place in the memo's text
    // in the block beside it.
    cursor = textCursor();
    if (cursor.hasSelection())
        return;
    while (MemoPieces::TakesNoRow(cursor.block())) {
        const QTextBlock block = cursor.block();
        if (MemoPieces::Continues(block.next()))
            cursor.setPosition(block.next().position());
        else if (MemoPieces::Continues(block))
            cursor.setPosition(block.position() - 1);
        else
            break;
    }
    setTextCursor(cursor);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly() || !MemoPieces::HasPieces(document())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    if (!MemoPieces::BreaksLine(event->commitString())) {
        // A commit may take the selection's place.
        if (cursor.hasSelection() || event->replacementLength() != 0)
            KeepingMarks([&] { QPlainTextEdit::inputMethodEvent(event); });
        else
            QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // A commit that breaks a line goes in as a paste does; the preedit after it as Qt shows it.
    if (event->replacementStart() != 0 || event->replacementLength() != 0) {
        cursor.setPosition(cursor.position() + event->replacementStart());
        cursor.setPosition(cursor.position() + event->replacementLength(), QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    InsertAtCaret(event->commitString());
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&preedit);
    event->accept();
}

QMimeData *MemoEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (MemoPieces::SoftBreaks(document(), cursor.selectionStart(), cursor.selectionEnd()).empty())
        return QPlainTextEdit::createMimeDataFromSelection();
    QString text = cursor.selectedText();
    MemoPieces::DropSoftBreaks(text, document(), cursor.selectionStart());
    // As Qt's own copy gives a plain text: lines separated by LF, no-break spaces plain.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    InsertAtCaret(source->text());
}

void MemoEdit::dropEvent(QDropEvent *event)
{
    // A move within the memo removes the dragged text.
    if (MemoPieces::HasPieces(document()))
        KeepingMarks([&] { QPlainTextEdit::dropEvent(event); });
    else
        QPlainTextEdit::dropEvent(event);
}

void MemoEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (!MemoPieces::HasPieces(document())) {
        QPlainTextEdit::contextMenuEvent(event);
        return;
    }
    // Qt's own menu, shown as Qt shows it.
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Its Cut and Delete remove the selection as the keys do.
    for (QAction *action : menu->actions()) {
        const bool cut = action->objectName() == "edit-cut"_L1;
        if (!cut && action->objectName() != "edit-delete"_L1)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cut] {
            KeepingMarks([&] {
                if (cut) {
                    QPlainTextEdit::cut();
                } else {
                    QTextCursor cursor = textCursor();
                    cursor.removeSelectedText();
                    setTextCursor(cursor);
                }
            });
        });
    }
    menu->popup(event->globalPos());
}

void MemoEdit::KeepingMarks(const std::function<void()> &action)
{
    const QTextCursor cursor = textCursor();
    QTextCursor edit(document());
    edit.beginEditBlock();
    MemoPieces::KeepMarks marks(document(), cursor.selectionStart(), cursor.selectionEnd());
    action();
    marks.Restore(edit);
    edit.endEditBlock();
}

void MemoEdit::InsertAtCaret(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    MemoPieces::KeepMarks marks(document(), cursor.selectionStart(), cursor.selectionEnd());
    cursor.removeSelectedText();
    marks.Restore(cursor);
    MemoPieces::Insert(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MemoEdit::UpdateRows(int position, int charsAdded)
{
    QTextDocument *document = this->document();
    if (!MemoPieces::HasPieces(document))
        return;
    // Whether an empty block takes a row hangs on the blocks after it in its line: the empty
    // ones just before the edit are looked at again.
    QTextBlock block = document->findBlock(position);
    while (block.previous().isValid() && block.previous().length() == 1)
        block = block.previous();
    if (block.previous().isValid())
        block = block.previous();
    const QTextBlock last = document->findBlock(position + charsAdded).next();
    for (; block.isValid(); block = block.next()) {
        const bool shown = !MemoPieces::TakesNoRow(block);
        if (block.isVisible() != shown) {
            block.setVisible(shown);
            // Laid out again along with the edit.
            document->markContentsDirty(block.position(), block.length());
        }
        if (block == last)
            break;
    }
}

void SetMemoText(QPlainTextEdit *memo, const QString &text)
{
    if (!MemoPieces::HasLongLine(text)) {
        memo->setPlainText(text);
        return;
    }
    memo->setPlainText(QString());
    QTextDocument *document = memo->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    MemoPieces::Insert(cursor, text);
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    memo->moveCursor(QTextCursor::Start);
}
