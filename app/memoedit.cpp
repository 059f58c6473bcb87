#include "memoedit.h"

#include "beep.h"
#include "editorwidth.h"
#include "japanesefonts.h"
#include "memochars.h"
#include "memopieces.h"
#include "piecekeys.h"
#include "pieceundo.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringDecoder>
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

// A key that puts its text in the selection's place, as Qt takes typed text. A key with Ctrl
// is a command (Ctrl+Z, Ctrl+A), whatever text the event carries.
bool TypesText(QKeyEvent *event)
{
    const QString text = event->text();
    return !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !text.isEmpty()
        && (text.front().isPrint() || text.front() == u'\t');
}

// `text` as it may enter the memo: what it refuses (memochars.h) left out, with a beep.
QString Admitted(QString text)
{
    if (MemoChars::DropRefused(text))
        MessageBeep();
    return text;
}

// The text that `source` carries, as it may enter the memo. Text that comes as UTF-8 bytes
// (another program's clipboard, a drop) Qt reads as QString::fromUtf8 does, which takes a
// leading U+FEFF for a byte-order mark and drops it: that character is given back here.
QString AdmittedText(const QMimeData *source)
{
    QString text = source->text();
    for (const QString &format : {u"text/plain;charset=utf-8"_s, u"text/plain"_s}) {
        const QByteArray bytes = source->data(format);
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString whole = decoder.decode(bytes);
        // Only the character Qt dropped: bytes in another encoding read otherwise.
        if (QStringView(whole).sliced(1) == text) {
            text = std::move(whole);
            break;
        }
    }
    return Admitted(std::move(text));
}

} // namespace

MemoEdit::MemoEdit(QWidget *parent)
    : QPlainTextEdit(parent), m_undoSteps(new JoinedUndoSteps(document()))
{
    // Its face may be given by a Windows face name (by the window description, by the
    // settings).
    KeepRenderingFamily(this);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { UpdateRows(position, charsAdded); });
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || !MemoPieces::HasPieces(document())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Moves and deletions by characters, words and lines step over the pieces' separators.
    if (PieceKeys::Handle(
            this, event, [this, event] { QPlainTextEdit::keyPressEvent(event); },
            [this](const QTextCursor &cursor) { Remove(cursor); }))
        return;
    // An edit that may remove a separator is made here, as one edit that keeps the marks
    // around it; all others are Qt's. (Qt's own edit could not be wrapped in such an edit
    // block: it looks at the layout, which an open edit block leaves out of date.)
    QTextCursor cursor = textCursor();
    if (event == QKeySequence::InsertParagraphSeparator
        && (cursor.hasSelection() || MemoPieces::Marked(cursor.block()))) {
        // Qt would give the new line the mark of the piece it splits.
        InsertAtCaret(u"\n"_s);
        return;
    }
    if (cursor.hasSelection()) {
        if (IsBackspace(event) || IsDelete(event) || event == QKeySequence::Cut) {
            if (event == QKeySequence::Cut)
                copy();
            Remove(cursor);
            return;
        }
        if (TypesText(event)) {
            InsertAtCaret(event->text());
            return;
        }
    } else if (IsBackspace(event) || IsDelete(event)) {
        // Both sides of a piece's separator are the same place in the memo's text: the caret
        // moves to the side where the key deletes a character of it, not the separator.
        if (IsBackspace(event)) {
            while (cursor.atBlockStart() && MemoPieces::Continues(cursor.block()))
                cursor.setPosition(cursor.position() - 1);
        } else {
            while (cursor.atBlockEnd() && MemoPieces::Continues(cursor.block().next()))
                cursor.setPosition(cursor.position() + 1);
        }
        setTextCursor(cursor);
        // Joining two blocks: what Qt would delete, deleted here.
        if (IsBackspace(event) && cursor.atBlockStart() && cursor.position() > 0) {
            if (event == QKeySequence::DeleteStartOfWord)
                cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            else
                cursor.setPosition(cursor.position() - 1, QTextCursor::KeepAnchor);
            Remove(cursor);
            return;
        }
        if (IsDelete(event) && cursor.atBlockEnd() && !cursor.atEnd()) {
            if (event == QKeySequence::DeleteEndOfWord)
                cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            else
                cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
            Remove(cursor);
            return;
        }
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        QTextCursor edited = textCursor();
        if (event == QKeySequence::Undo)
            m_undoSteps->Undo(&edited);
        else
            m_undoSteps->Redo(&edited);
        setTextCursor(edited);
        ShowCaret();
        ensureCursorVisible();
        return;
    }
    // One character deleted by Qt: its undo step may go on from the last one's.
    const bool deletes = !cursor.hasSelection()
        && (event == QKeySequence::Delete
            || (IsBackspace(event) && event != QKeySequence::DeleteStartOfWord));
    if (deletes)
        m_undoSteps->BeforeDeletion(textCursor().position(), IsBackspace(event));
    QPlainTextEdit::keyPressEvent(event);
    if (deletes)
        m_undoSteps->AfterDeletion(textCursor().position());
    ShowCaret();
}

void MemoEdit::ShowCaret()
{
    // A caret left in a block that takes no row moves to the same place in the memo's text
    // in a block that takes one: on through the empty pieces after it to the line's next text,
    // else back through those before it.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || !MemoPieces::TakesNoRow(cursor.block()))
        return;
    QTextBlock ahead = cursor.block();
    while (MemoPieces::TakesNoRow(ahead) && MemoPieces::Continues(ahead.next()))
        ahead = ahead.next();
    if (!MemoPieces::TakesNoRow(ahead)) {
        cursor.setPosition(ahead.position());
    } else {
        QTextBlock back = cursor.block();
        while (MemoPieces::TakesNoRow(back) && MemoPieces::Continues(back))
            back = back.previous();
        cursor.setPosition(back.position() + back.length() - 1);
    }
    setTextCursor(cursor);
}

void MemoEdit::Remove(QTextCursor cursor)
{
    cursor.beginEditBlock();
    MemoPieces::KeepMarks marks(document(), cursor.selectionStart(), cursor.selectionEnd());
    cursor.removeSelectedText();
    marks.Restore(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ShowCaret();
    ensureCursorVisible();
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (const QString admitted = Admitted(event->commitString());
        admitted.size() != event->commitString().size()) {
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        refused.setCommitString(admitted, event->replacementStart(), event->replacementLength());
        inputMethodEvent(&refused);
        event->setAccepted(refused.isAccepted());
        return;
    }
    if (isReadOnly() || !MemoPieces::HasPieces(document())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const QString commit = event->commitString();
    if (MemoPieces::BreaksLine(commit) || event->replacementLength() != 0
        || (cursor.hasSelection() && !commit.isEmpty())) {
        // A commit that breaks a line, or replaces text, goes in as a paste does, one step to
        // undo as Qt's own commit is; the preedit after it as Qt shows it.
        if (event->replacementStart() != 0 || event->replacementLength() != 0) {
            cursor.setPosition(cursor.position() + event->replacementStart());
            cursor.setPosition(cursor.position() + event->replacementLength(),
                               QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        InsertAtCaret(commit);
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&preedit);
        event->accept();
        return;
    }
    // A preedit takes the selection's place: removed here first, then the input is Qt's.
    if (cursor.hasSelection() && !event->preeditString().isEmpty())
        Remove(cursor);
    QPlainTextEdit::inputMethodEvent(event);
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
    const QString text = AdmittedText(source);
    if (!text.isEmpty())
        InsertAtCaret(text);
}

void MemoEdit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !MemoPieces::HasPieces(document()) || !event->mimeData()->hasText()) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    // Qt's drop removes the dragged text and inserts the dropped one in an edit block of its
    // own: made here instead, so that the removal keeps the marks.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    QTextCursor target = cursorForPosition(event->position().toPoint());
    QTextCursor dragged = textCursor();
    const bool move = event->dropAction() == Qt::MoveAction
        && (event->source() == viewport() || event->source() == this);
    event->acceptProposedAction();
    if (move && target.position() >= dragged.selectionStart()
        && target.position() <= dragged.selectionEnd())
        return;
    target.beginEditBlock();
    if (move) {
        MemoPieces::KeepMarks marks(document(), dragged.selectionStart(), dragged.selectionEnd());
        dragged.removeSelectedText();
        marks.Restore(dragged);
    }
    MemoPieces::Insert(target, AdmittedText(event->mimeData()));
    target.endEditBlock();
    setTextCursor(target);
    ShowCaret();
    ensureCursorVisible();
    setFocus();
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int clicked = cursorForPosition(event->position().toPoint()).position();
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // Qt selects the word in the clicked block: a piece's part of it, at the piece's edge.
    if (MemoPieces::HasPieces(document()))
        PieceKeys::WidenWordSelection(this, clicked);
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
    // Its Undo and Redo take the steps the keys take.
    for (QAction *action : menu->actions()) {
        const bool undo = action->objectName() == "edit-undo"_L1;
        if (!undo && action->objectName() != "edit-redo"_L1)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, undo] {
            QTextCursor edited = textCursor();
            if (undo)
                m_undoSteps->Undo(&edited);
            else
                m_undoSteps->Redo(&edited);
            setTextCursor(edited);
            ShowCaret();
        });
    }
    // Its Cut and Delete remove the selection as the keys do.
    for (QAction *action : menu->actions()) {
        const bool cut = action->objectName() == "edit-cut"_L1;
        if (!cut && action->objectName() != "edit-delete"_L1)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cut] {
            if (cut)
                copy();
            Remove(textCursor());
        });
    }
    menu->popup(event->globalPos());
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
    ShowCaret();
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

void SetMemoText(QPlainTextEdit *memo, QString text)
{
    // Only the lines in view are laid out.
    TakeWidthNow(memo);
    // A loaded text comes from a file: nothing to beep at.
    MemoChars::DropRefused(text);
    if (!MemoPieces::HasLongLine(text)) {
        memo->setPlainText(text);
        return;
    }
    memo->setPlainText(QString());
    QTextDocument *document = memo->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    // One edit: the editor then lays the pieces out as they come into view, not each as it is
    // inserted.
    cursor.beginEditBlock();
    MemoPieces::Insert(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    memo->moveCursor(QTextCursor::Start);
}
