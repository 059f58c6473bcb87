#include "memopieces.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace MemoPieces {

namespace {

constexpr int ContinuesLine = QTextFormat::UserProperty + 1;
// Set on a document once a piece was inserted into it: until then it has no soft breaks to
// look for.
constexpr char HasPiecesProperty[] = "velmoraHasPieces";

// What QTextCursor::insertText starts a new block at (CR LF being one).
bool IsBlockSeparator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\xfdd0'
        || c == u'\xfdd1';
}

qsizetype NextSeparator(QStringView text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (IsBlockSeparator(text[at]))
            return at;
    }
    return text.size();
}

qsizetype SeparatorLength(QStringView text, qsizetype at)
{
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

// The first line of `text` from `from` on that is longer than LongestWholeLine, as its start
// and end (the separator after it, or the end of the text); {size, size} when there is none.
// Lines are found by their LFs first, which a memo separates its lines with; only a stretch
// without one longer than the limit is looked at for the other separators.
std::pair<qsizetype, qsizetype> NextLongLine(QStringView text, qsizetype from)
{
    qsizetype start = from;
    while (start < text.size()) {
        qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0)
            lf = text.size();
        for (qsizetype line = start; lf - line > LongestWholeLine;) {
            const qsizetype end = NextSeparator(text.first(lf), line);
            if (end - line > LongestWholeLine)
                return {line, end};
            line = end + SeparatorLength(text, end);
        }
        start = lf + 1;
    }
    return {text.size(), text.size()};
}

QTextBlockFormat LineStart(QTextBlockFormat format)
{
    format.clearProperty(ContinuesLine);
    return format;
}

QTextBlockFormat Continuation(QTextBlockFormat format)
{
    format.setProperty(ContinuesLine, true);
    return format;
}

// Where the piece of `line` that starts at `start` ends: at the last place a row may wrap in
// its second half, so that words stay whole, else after PieceChars (never inside a surrogate
// pair). The rest of the line is one piece when it is no longer than PieceChars.
qsizetype PieceEnd(QStringView line, qsizetype start)
{
    if (line.size() - start <= PieceChars)
        return line.size();
    const QStringView window = line.sliced(start, PieceChars);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, window.data(), window.size());
    finder.setPosition(window.size());
    const qsizetype wrap = finder.toPreviousBoundary();
    if (wrap >= PieceChars / 2)
        return start + wrap;
    qsizetype end = start + PieceChars;
    if (line[end - 1].isHighSurrogate())
        --end;
    return end;
}

void InsertPieces(QTextCursor &cursor, QStringView line)
{
    cursor.document()->setProperty(HasPiecesProperty, true);
    for (qsizetype start = 0;;) {
        const qsizetype end = PieceEnd(line, start);
        cursor.insertText(line.sliced(start, end - start).toString());
        if (end == line.size())
            return;
        cursor.insertBlock(Continuation(cursor.blockFormat()));
        start = end;
    }
}

// Inserts whole lines: as the document takes them, except that in a piece the first
// separator starts a line of its own, so that the lines after it are line starts too.
void InsertWholeLines(QTextCursor &cursor, QStringView text)
{
    if (text.isEmpty())
        return;
    if (Marked(cursor.block())) {
        const qsizetype separator = NextSeparator(text, 0);
        if (separator == text.size()) {
            cursor.insertText(text.toString());
            return;
        }
        cursor.insertText(text.first(separator).toString());
        cursor.insertBlock(LineStart(cursor.blockFormat()));
        text = text.sliced(separator + SeparatorLength(text, separator));
    }
    cursor.insertText(text.toString());
}

} // namespace

bool Marked(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().boolProperty(ContinuesLine);
}

bool Continues(const QTextBlock &block)
{
    return block.position() > 0 && Marked(block);
}

bool TakesNoRow(const QTextBlock &block)
{
    if (block.length() != 1)
        return false;
    if (Continues(block))
        return true;
    // An empty line start takes its line's row unless a piece after it has text.
    for (QTextBlock piece = block.next(); Continues(piece); piece = piece.next()) {
        if (piece.length() > 1)
            return true;
    }
    return false;
}

bool HasLongLine(QStringView text)
{
    return NextLongLine(text, 0).first < text.size();
}

bool BreaksLine(QStringView text)
{
    return NextSeparator(text, 0) < text.size();
}

bool HasPieces(const QTextDocument *document)
{
    return document->property(HasPiecesProperty).toBool();
}

void Insert(QTextCursor &cursor, QStringView text)
{
    for (qsizetype at = 0; at < text.size();) {
        const auto [start, end] = NextLongLine(text, at);
        InsertWholeLines(cursor, text.sliced(at, start - at));
        if (start == text.size())
            return;
        InsertPieces(cursor, text.sliced(start, end - start));
        // Its separator, if any, starts the next lines.
        at = end;
    }
}

std::vector<int> SoftBreaks(const QTextDocument *document, int from, int to)
{
    std::vector<int> breaks;
    if (!MemoPieces::HasPieces(document))
        return breaks;
    if (to < 0)
        to = document->characterCount();
    for (QTextBlock block = document->findBlock(from).next();
         block.isValid() && block.position() - 1 < to; block = block.next()) {
        if (Continues(block))
            breaks.push_back(block.position() - 1);
    }
    return breaks;
}

void DropSoftBreaks(QString &raw, const QTextDocument *document, int from)
{
    const std::vector<int> breaks = SoftBreaks(document, from, from + int(raw.size()));
    if (breaks.empty())
        return;
    // Each stretch between two of them moves down by the number dropped before it.
    QChar *data = raw.data();
    qsizetype to = breaks.front() - from;
    for (size_t i = 0; i < breaks.size(); ++i) {
        const qsizetype stretch = breaks[i] - from + 1;
        const qsizetype stretchEnd = i + 1 < breaks.size() ? breaks[i + 1] - from : raw.size();
        std::copy(data + stretch, data + stretchEnd, data + to);
        to += stretchEnd - stretch;
    }
    raw.truncate(to);
}

QString RawText(const QTextDocument *document)
{
    QString raw = document->toRawText();
    DropSoftBreaks(raw, document);
    return raw;
}

int DocumentPosition(const std::vector<int> &softBreaks, qsizetype offset)
{
    // The separator at softBreaks[j] stands after offset softBreaks[j] - j of the text
    // without them; those offsets never decrease.
    size_t low = 0;
    size_t high = softBreaks.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (softBreaks[middle] - qsizetype(middle) < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return int(offset + qsizetype(low));
}

KeepMarks::KeepMarks(QTextDocument *document, int from, int to) : m_document(document)
{
    m_active = HasPieces(document);
    if (!m_active)
        return;
    // The separators before the blocks the range starts and ends in, and those of the
    // blocks around them: the ones an edit of the range can leave with another's format.
    QTextBlock first = document->findBlock(from);
    if (first.previous().isValid())
        first = first.previous();
    QTextBlock last = document->findBlock(to);
    for (int more = 0; more < 2 && last.next().isValid(); ++more)
        last = last.next();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.position() > 0 && (block.position() <= from || block.position() > to)) {
            Mark mark{QTextCursor(document), QTextCursor(document), Continues(block)};
            mark.before.setPosition(block.position() - 1);
            mark.after.setPosition(block.position());
            mark.after.setKeepPositionOnInsert(true);
            m_marks.push_back(mark);
        }
        if (block == last)
            break;
    }
}

void KeepMarks::Restore(QTextCursor &edit)
{
    // A removal from the start of the text leaves the first block with the format of the one
    // it reached into; the first block continues no line, and one split from it must not.
    const QTextBlock first = m_document->firstBlock();
    if (m_active && Marked(first)) {
        QTextCursor start(first);
        start.setBlockFormat(LineStart(first.blockFormat()));
    }
    for (const Mark &mark : m_marks) {
        const int separator = mark.before.position();
        if (mark.after.position() != separator + 1
            || m_document->characterAt(separator) != QChar::ParagraphSeparator)
            continue;
        const QTextBlock block = m_document->findBlock(separator + 1);
        if (Continues(block) == mark.continues)
            continue;
        const int position = edit.position();
        const int anchor = edit.anchor();
        edit.setPosition(block.position());
        edit.setBlockFormat(mark.continues ? Continuation(block.blockFormat())
                                           : LineStart(block.blockFormat()));
        edit.setPosition(anchor);
        edit.setPosition(position, QTextCursor::KeepAnchor);
    }
}

} // namespace MemoPieces
