#include "editordocument.h"

#include "linemerge.h"
#include "memochars.h"
#include "memoedit.h"
#include "memofile.h"
#include "memopieces.h"
#include "changedspan.h"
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

// The document's raw text from `from` to `to` (paragraphs separated by U+2029, as toRawText
// gives it), read by paragraph.
QString RawRange(const QTextDocument *document, int from, int to)
{
    QString raw;
    raw.reserve(to - from);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = block.position();
        const QString text = block.text();
        const int first = std::max(from, start) - start;
        const int last = std::min<qsizetype>(to - start, text.size());
        if (last > first)
            raw += QStringView(text).sliced(first, last - first);
        // The separator after the paragraph, if it is in the range.
        const int separator = start + int(text.size());
        if (separator >= from && separator < to)
            raw += QChar::ParagraphSeparator;
    }
    return raw;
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
              // The document's text as it stands now: its pieces' separators are where
              // they are now.
              MemoPieces::DropSoftBreaks(raw, m_memo->document());
              // In place: the read-out's text is this one's alone.
              raw = MemoFile::fromEditorText(std::move(raw));
              MarkRead(raw);
              if (m_done)
                  m_done(raw);
          },
          this, readAtOnceChars, readStepChars)),
      m_spliceChars(readStepChars)
{
    QTextDocument *document = memo->document();
    connect(document, &QTextDocument::contentsChange, this,
            [this, document](int position, int, int added) {
                m_changed.Note(position, added, document->characterCount() - 1);
                if (OnEdited)
                    OnEdited();
            });
}

QString TEditorDocument::EditorText() const
{
    // No edit since the last read: that text is the editor's.
    if (!m_lastRead.isNull() && m_changed.IsClean())
        return m_lastRead;
    return MemoFile::fromEditorText(MemoPieces::RawText(m_memo->document()));
}

void TEditorDocument::Load(const QString &text)
{
    SetMemoText(m_memo, text);
    // The text as the editor took it (a character it refuses is left out).
    m_lastRead = QString();
    MarkRead(MemoFile::fromEditorText(MemoPieces::RawText(m_memo->document())));
}

void TEditorDocument::MarkRead(const QString &text)
{
    QTextDocument *document = m_memo->document();
    // Undoing back to this point makes the document unmodified again; an edit after it is
    // never merged into the undo step before it.
    document->setModified(false);
    m_readCharacters = document->characterCount();
    m_readBlocks = document->blockCount();
    // The text read before is kept to be written over by a later read-out.
    m_spare = std::exchange(m_lastRead, text);
    m_changed.Reset(document->characterCount() - 1);
}

bool TEditorDocument::Splice()
{
    const QTextDocument *document = m_memo->document();
    // A long line's pieces put separators of their own in the document (memopieces.h), and
    // a large change is read in steps, so as not to hold up a key.
    if (m_lastRead.isNull() || m_readout->IsRunning() || MemoPieces::HasPieces(document)
        || m_changed.ChangedLength() > m_spliceChars
        || m_lastRead.size() != m_changed.ReadLength())
        return false;
    const int from = int(m_changed.From());
    const QString changed =
        MemoFile::fromEditorText(RawRange(document, from, from + int(m_changed.ChangedLength())));
    const qsizetype size = m_changed.From() + changed.size() + m_changed.Tail();
    if (!m_spare.isDetached() || m_spare.capacity() < size) {
        if (QString prepared = m_prepared->Take(); prepared.capacity() >= size)
            m_spare = std::move(prepared);
    }
    QString text = std::move(m_spare);
    if (!::Splice(m_lastRead, m_changed, changed, text))
        return false;
    MarkRead(text);
    if (m_done)
        m_done(text);
    return true;
}

std::function<void()> TEditorDocument::ReadOutPreparation(qsizetype chars) const
{
    return [prepared = m_prepared, chars] { prepared->Prepare(chars); };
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
    // Only what changed since the last read-out is read from the document, the rest taken
    // from the text read then: a key in a memo of a hundred megabytes costs a copy of the
    // text, not a walk of the document's millions of fragments.
    if (!Splice())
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
