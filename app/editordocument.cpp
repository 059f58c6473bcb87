#include "editordocument.h"

#include "linemerge.h"
#include "memochars.h"
#include "memoedit.h"
#include "memofile.h"
#include "memopieces.h"
#include "textreadout.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The offset in the memo's text of the document position `position`: the pieces' separators
// before it are no characters of the memo.
qsizetype MemoOffset(const std::vector<int> &softBreaks, int position)
{
    const auto before = std::lower_bound(softBreaks.begin(), softBreaks.end(), position);
    return position - (before - softBreaks.begin());
}

} // namespace

// Read raw: toPlainText() would also turn a no-break space into a plain space, and so change
// the text that is saved.
QString MemoText(const QPlainTextEdit *memo)
{
    return MemoFile::fromEditorText(MemoPieces::RawText(memo->document()));
}

// Owned by the keeper of memo.txt, which the memo window ends before the memo.
TEditorDocument::TEditorDocument(QPlainTextEdit *memo, qsizetype readAtOnceChars,
                                 qsizetype readStepChars)
    : m_memo(memo),
      m_readout(new TextReadout(
          memo->document(),
          [this](QString raw) {
              MarkRead();
              // The document's text as it stands now: its pieces' separators are where
              // they are now.
              MemoPieces::DropSoftBreaks(raw, m_memo->document());
              if (m_done)
                  m_done(raw);
          },
          this, readAtOnceChars, readStepChars))
{
    connect(memo->document(), &QTextDocument::contentsChange, this, [this] {
        if (OnEdited)
            OnEdited();
    });
}

QString TEditorDocument::EditorText() const
{
    return MemoPieces::RawText(m_memo->document());
}

void TEditorDocument::Load(const QString &text)
{
    SetMemoText(m_memo, text);
    MarkRead();
}

void TEditorDocument::MarkRead()
{
    QTextDocument *document = m_memo->document();
    // Undoing back to this point makes the document unmodified again; an edit after it is
    // never merged into the undo step before it.
    document->setModified(false);
    m_readCharacters = document->characterCount();
    m_readBlocks = document->blockCount();
}

bool TEditorDocument::IsAsLastRead() const
{
    // The size as well: a text that differs from the one read in its size, whatever the undo
    // history says, is not the one read.
    const QTextDocument *document = m_memo->document();
    return m_readCharacters >= 0 && document->isUndoRedoEnabled() && !document->isModified()
           && document->characterCount() == m_readCharacters
           && document->blockCount() == m_readBlocks;
}

void TEditorDocument::ReadOut(std::function<void(const QString &)> done)
{
    m_done = std::move(done);
    m_readout->Start();
}

void TEditorDocument::FinishReadOut()
{
    m_readout->Finish();
}

void TEditorDocument::CancelReadOut()
{
    m_readout->Cancel();
}

bool TEditorDocument::IsReadingOut() const
{
    return m_readout->IsRunning();
}

void TEditorDocument::Replace(const QString &from, const QString &merged)
{
    QTextDocument *document = m_memo->document();
    // A text from another machine or program may hold what the editor would turn into line
    // breaks: left out, as at a load.
    QString to = merged;
    MemoChars::DropRefused(to);
    const std::vector<LineMerge::Hunk> hunks = LineMerge::Hunks(from, to);
    // Where the caret, the selection's other end and the view's top stand in the memo's text.
    std::vector<int> softBreaks = MemoPieces::SoftBreaks(document);
    const QTextCursor caret = m_memo->textCursor();
    const qsizetype position = MemoOffset(softBreaks, caret.position());
    const qsizetype anchor = MemoOffset(softBreaks, caret.anchor());
    QScrollBar *vertical = m_memo->verticalScrollBar();
    QScrollBar *horizontal = m_memo->horizontalScrollBar();
    const QTextBlock top = m_memo->cursorForPosition(QPoint(0, 0)).block();
    const qsizetype topOffset = MemoOffset(softBreaks, top.position());
    const int topLine = vertical->value() - top.firstLineNumber();
    const int left = horizontal->value();

    QTextCursor edit(document);
    edit.beginEditBlock();
    // From the end, so that the positions of the hunks before stay true.
    for (auto hunk = hunks.rbegin(); hunk != hunks.rend(); ++hunk) {
        edit.setPosition(MemoPieces::DocumentPosition(softBreaks, hunk->position));
        edit.setPosition(MemoPieces::DocumentPosition(softBreaks, hunk->position + hunk->length),
                         QTextCursor::KeepAnchor);
        MemoPieces::KeepMarks marks(document, edit.selectionStart(), edit.selectionEnd());
        edit.removeSelectedText();
        marks.Restore(edit);
        MemoPieces::Insert(edit, hunk->text);
    }
    edit.endEditBlock();

    // The caret stays in the user's own text: lines inserted at its place go after it when
    // they follow its line, before it when they precede it (LineMerge::MapPosition).
    softBreaks = MemoPieces::SoftBreaks(document);
    QTextCursor moved(document);
    moved.setPosition(
        MemoPieces::DocumentPosition(softBreaks, LineMerge::MapPosition(hunks, anchor)));
    moved.setPosition(
        MemoPieces::DocumentPosition(softBreaks, LineMerge::MapPosition(hunks, position)),
        QTextCursor::KeepAnchor);
    m_memo->setTextCursor(moved);
    // And the view shows the lines it showed, wherever lines came or went above them.
    const QTextBlock newTop = document->findBlock(
        MemoPieces::DocumentPosition(softBreaks, LineMerge::MapPosition(hunks, topOffset)));
    vertical->setValue(newTop.firstLineNumber() + topLine);
    horizontal->setValue(left);
}
