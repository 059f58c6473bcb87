#include "pieceundo.h"

#include "memopieces.h"

#include <QTextBlock>
#include <QTextDocument>

#include <utility>

namespace {

// Nothing but piece separators lies between the two positions: they are one place of the
// memo's text.
bool SamePlace(const QTextDocument *document, int one, int other)
{
    if (one > other)
        std::swap(one, other);
    for (int at = one; at < other; ++at) {
        if (document->characterAt(at) != QChar::ParagraphSeparator
            || !MemoPieces::Continues(document->findBlock(at + 1)))
            return false;
    }
    return true;
}

} // namespace

JoinedUndoSteps::JoinedUndoSteps(QTextDocument *document) : QObject(document), m_document(document)
{
    // A new step replaces whatever could be redone from its place on.
    connect(document, &QTextDocument::undoCommandAdded, this, [this] {
        m_joined.erase(m_joined.lower_bound(m_document->availableUndoSteps()), m_joined.end());
    });
    // A document given new text starts a new history.
    connect(document, &QTextDocument::undoAvailable, this, [this](bool available) {
        if (!available && !m_document->isRedoAvailable()) {
            m_joined.clear();
            m_last = {};
        }
    });
}

void JoinedUndoSteps::BeforeDeletion(int caret, bool backwards)
{
    m_stepsBefore = m_document->availableUndoSteps();
    m_backwards = backwards;
    // Qt adds a deletion at the last one's place to its step; one at the same place of the
    // memo's text on the separator's other side goes in a step of its own.
    m_continues = m_last.backwards == backwards && m_last.steps == m_stepsBefore
        && m_last.caret != caret && m_last.caret >= 0
        && SamePlace(m_document, m_last.caret, caret);
}

void JoinedUndoSteps::AfterDeletion(int after)
{
    const int steps = m_document->availableUndoSteps();
    if (m_continues && steps == m_stepsBefore + 1)
        m_joined.insert(steps);
    m_continues = false;
    m_last = {m_backwards, after, steps};
}

void JoinedUndoSteps::Undo(QTextCursor *cursor)
{
    const bool joined = m_joined.count(m_document->availableUndoSteps()) > 0;
    m_document->undo(cursor);
    if (joined)
        m_document->undo(cursor);
    m_last = {};
}

void JoinedUndoSteps::Redo(QTextCursor *cursor)
{
    m_document->redo(cursor);
    if (m_joined.count(m_document->availableUndoSteps() + 1) > 0)
        m_document->redo(cursor);
    m_last = {};
}
