#pragma once

#include <QString>
#include <QStringView>
#include <QTextCursor>

#include <vector>

class QTextBlock;
class QTextDocument;

// Qt lays a paragraph out again, whole, at every key typed into it: a line of two megabytes
// costs about a second a key. So the memo's document holds a line longer than
// LongestWholeLine as several blocks, pieces of about PieceChars each, and each block after
// the first of its line is marked as continuing the line before it. The separator before such
// a block is no line break of the memo: the memo's text leaves it out, and a key costs what it
// costs in a piece.
//
// Qt gives a block inserted by splitting another the format of the one split, so a line break
// typed or pasted into a piece would continue the line: every block of a new line is inserted
// here with a line start's format. An edit that removes a block's whole text with the
// separator after it leaves the block with the next one's format, so an edit that removes
// text keeps its marks with KeepMarks. Undo brings formats back as they were.
namespace MemoPieces {

constexpr qsizetype PieceChars = 4096;
// Lines up to this long stay whole: a key typed in one costs what a key in a screenful does.
constexpr qsizetype LongestWholeLine = 2 * PieceChars;

// The block continues the line of the block before it.
bool Continues(const QTextBlock &block);
// The block has the mark of a continuing block: true of one that continues its line, and of
// a first block that an edit left with the mark (whose split would copy it).
bool Marked(const QTextBlock &block);
// The block is empty and its line shows in another (an edit emptied a piece, or the start of
// a line before its pieces): it takes no row. A line of empty blocks only shows in its first.
bool TakesNoRow(const QTextBlock &block);

// `text` has a line longer than LongestWholeLine.
bool HasLongLine(QStringView text);
// `text` holds a separator that starts a new block.
bool BreaksLine(QStringView text);
// A piece was ever inserted into the document.
bool HasPieces(const QTextDocument *document);

// Inserts `text` (lines separated as Qt's insertText takes them: LF, CR, CR LF or U+2029) at
// the cursor, a long line in pieces, every new line as a line start.
void Insert(QTextCursor &cursor, QStringView text);

// The positions of the separators before continuing blocks, from `from` up to `to`, in order.
std::vector<int> SoftBreaks(const QTextDocument *document, int from = 0, int to = -1);
// Removes those separators from `raw`, the document's raw text from position `from` on.
void DropSoftBreaks(QString &raw, const QTextDocument *document, int from = 0);
// The document's raw text (lines separated by U+2029, as toRawText gives it) with the pieces of
// each line joined.
QString RawText(const QTextDocument *document);
// The document position of the character at `offset` in the text without the separators at
// `softBreaks`: the one before a separator, where it falls on one.
int DocumentPosition(const std::vector<int> &softBreaks, qsizetype offset);

// Keeps the marks of the separators just around the range from `from` to `to` through an edit
// that removes it: made before the edit, Restore after it, in the same edit block so that undo
// takes both back at once.
class KeepMarks
{
public:
    KeepMarks(QTextDocument *document, int from, int to);
    void Restore(QTextCursor &edit);

private:
    struct Mark
    {
        // Just before the separator, and just after it: one apart while it stands.
        QTextCursor before;
        QTextCursor after;
        bool continues;
    };
    QTextDocument *m_document;
    // The document has pieces: without, there are no marks to keep.
    bool m_active = false;
    std::vector<Mark> m_marks;
};

} // namespace MemoPieces
