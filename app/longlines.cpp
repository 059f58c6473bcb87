/*
 * Measures the longest stretch of text without a place to break, and switches an editor to
 * wrapping anywhere once a stretch exceeds the limit. The guard checks the whole document when it
 * is made, then the blocks each change touches. The switch is final: the guard then disconnects
 * from the document.
 */
#include "longlines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace LongLines {

qsizetype LongestUnbreakableRun(QStringView text)
{
    if (text.size() <= 1)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype longest = 0;
    qsizetype start = 0;
    // Each boundary closes the stretch since the one before: boundaries at 6, 11 and 20 give 6, 5
    // and 9.
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        longest = std::max(longest, at - start);
        start = at;
    }
    return std::max(longest, text.size() - start);
}

} // namespace LongLines

LongLineGuard::LongLineGuard(QPlainTextEdit *memo) : QObject(memo), m_memo(memo)
{
    connect(memo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { Check(position, charsAdded); });
    Check(0, memo->document()->characterCount());
}

void LongLineGuard::Check(int position, int charsAdded)
{
    if (m_wrapsAnywhere)
        return;
    QTextDocument *document = m_memo->document();
    // After a pure deletion charsAdded is 0, so the one block at the position is checked, which
    // may be two lines just joined. Where the end lies past the last block, last is invalid and
    // the loop runs out of blocks instead.
    const QTextBlock last = document->findBlock(position + charsAdded);
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        // A line no longer than the limit cannot hold a longer run.
        if (block.length() > LongLines::MaxUnbreakableRun
            && LongLines::LongestUnbreakableRun(block.text()) > LongLines::MaxUnbreakableRun) {
            m_wrapsAnywhere = true;
            m_memo->setWordWrapMode(QTextOption::WrapAnywhere);
            // Nothing more to watch for.
            disconnect(document, nullptr, this, nullptr);
            return;
        }
        if (block == last)
            break;
    }
}
