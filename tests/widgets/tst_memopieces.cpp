// Long lines kept in pieces in the memo's editor: the memo's text stays exact through the
// load, keys at a piece's edge, pastes, input-method commits, copies, undo and redo.
#include "editordocument.h"
#include "memoedit.h"
#include "memofile.h"
#include "memopieces.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString memoText(const QPlainTextEdit &memo)
{
    return MemoFile::fromEditorText(MemoPieces::RawText(memo.document()));
}

// A memo of a short line, a 10 000-character line of words (three pieces) and a last line.
QString wordsMemo()
{
    return u"first line\n"_s + u"word "_s.repeated(2000) + u"\nlast"_s;
}

// The memo offset and document position of the separator before the first continuing block:
// at the offset the memo has the same character on both sides of it.
struct Edge
{
    qsizetype offset;
    int position;
};

Edge firstEdge(const QPlainTextEdit &memo)
{
    const std::vector<int> breaks = MemoPieces::SoftBreaks(memo.document());
    Q_ASSERT(!breaks.empty());
    return {breaks.front(), breaks.front()};
}

// The memo offset of a document position.
qsizetype memoOffset(const QPlainTextEdit &memo, int position)
{
    const std::vector<int> breaks = MemoPieces::SoftBreaks(memo.document());
    return position - (std::lower_bound(breaks.begin(), breaks.end(), position) - breaks.begin());
}

// A document position: the start of block `block`, plus `plus` characters.
int blockPosition(const QPlainTextEdit &memo, int block, int plus)
{
    return memo.document()->findBlockByNumber(block).position() + plus;
}

// Undo all takes the memo back to `first`, redo all forward to `last`.
void verifyUndoAndRedoAll(QPlainTextEdit &memo, const QString &first, const QString &last)
{
    while (memo.document()->isUndoAvailable())
        memo.undo();
    QCOMPARE(memoText(memo), first);
    while (memo.document()->isRedoAvailable())
        memo.redo();
    QCOMPARE(memoText(memo), last);
}

void placeCaret(QPlainTextEdit &memo, int position)
{
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(position);
    memo.setTextCursor(cursor);
}

// No piece parts a surrogate pair, a block takes a row unless it is an empty piece, and the
// first block has no mark that a block split from it would copy.
void verifyPieces(const QPlainTextEdit &memo)
{
    QVERIFY(!MemoPieces::Marked(memo.document()->firstBlock()));
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (MemoPieces::Continues(block) && !text.isEmpty())
            QVERIFY(!text.front().isLowSurrogate());
        QCOMPARE(block.isVisible(), !MemoPieces::TakesNoRow(block));
    }
}

} // namespace

class TestMemoPieces : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadKeepsTheTextExact_data();
    void loadKeepsTheTextExact();
    void keysAtAPieceEdge_data();
    void keysAtAPieceEdge();
    void backspaceThroughAWholePiece();
    void emptyingTheLastPieces();
    void removingFromTheStartOfTheText();
    void removingASelection_data();
    void removingASelection();
    void pasteAndInputMethodCommit_data();
    void pasteAndInputMethodCommit();
    void dropAtAPieceStart();
    void contextMenuDeleteKeepsTheLineBreaks();
    void copyLeavesThePiecesOut();
    void readOutInStepsJoinsThePieces();
    void randomEditsKeepTheText_data();
    void randomEditsKeepTheText();

private:
    std::unique_ptr<MemoEdit> m_memo;
};

void TestMemoPieces::init()
{
    m_memo = std::make_unique<MemoEdit>();
    m_memo->resize(600, 400);
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));
}

void TestMemoPieces::loadKeepsTheTextExact_data()
{
    const qsizetype longest = MemoPieces::LongestWholeLine;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pieces");
    QTest::newRow("short lines stay whole") << u"a\nb\n\nc"_s << 0;
    QTest::newRow("a line just at the limit") << QString(longest, u'a') << 0;
    QTest::newRow("a line of words") << wordsMemo() << 2;
    QTest::newRow("a run with no place to wrap")
        << u"x\n"_s + QString(3 * MemoPieces::PieceChars + 5, u'r') << 3;
    QTest::newRow("pairs of surrogates")
        << u"😀"_s.repeated(MemoPieces::PieceChars + 1) + u"\n"_s << 2;
    QTest::newRow("a pair just at a piece's end")
        << u"a"_s + u"😀"_s.repeated(MemoPieces::PieceChars) << 2;
    QTest::newRow("two long lines, empty lines around")
        << u"\n"_s + u"ab "_s.repeated(4000) + u"\n\n"_s + u"cd "_s.repeated(4000) + u"\n"_s
        << 4;
    QTest::newRow("a long last line with no break") << u"end "_s.repeated(3000) << 2;
}

void TestMemoPieces::loadKeepsTheTextExact()
{
    QFETCH(QString, text);
    QFETCH(int, pieces);
    SetMemoText(m_memo.get(), text);
    QCOMPARE(memoText(*m_memo), text);
    const std::vector<int> breaks = MemoPieces::SoftBreaks(m_memo->document());
    QCOMPARE(int(breaks.size()), pieces);
    verifyPieces(*m_memo);
    for (QTextBlock block = m_memo->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= MemoPieces::LongestWholeLine + 1);
    // Every line starts where the text's offsets put it in the document.
    const QTextDocument *document = m_memo->document();
    for (qsizetype offset = 0; offset < text.size(); offset = text.indexOf(u'\n', offset) + 1) {
        QCOMPARE(document->characterAt(MemoPieces::DocumentPosition(breaks, offset)),
                 offset < text.size() && text[offset] != u'\n' ? text[offset]
                                                               : QChar::ParagraphSeparator);
        if (text.indexOf(u'\n', offset) < 0)
            break;
    }
    // Nothing to undo: a loaded memo.
    QVERIFY(!document->isUndoAvailable());
}

void TestMemoPieces::keysAtAPieceEdge_data()
{
    QTest::addColumn<bool>("caretInPiece");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("removedBefore");
    QTest::addColumn<int>("removedAfter");
    QTest::addColumn<QString>("inserted");
    const QKeySequence enter(Qt::Key_Return);
    const QKeySequence backspace(Qt::Key_Backspace);
    const QKeySequence del(Qt::Key_Delete);
    for (const bool inPiece : {true, false}) {
        const char *side = inPiece ? "at a piece's start" : "at the end before it";
        QTest::addRow("Enter %s", side) << inPiece << enter << 0 << 0 << u"\n"_s;
        QTest::addRow("Backspace %s", side) << inPiece << backspace << 1 << 0 << QString();
        QTest::addRow("Delete %s", side) << inPiece << del << 0 << 1 << QString();
        QTest::addRow("a letter %s", side) << inPiece << QKeySequence(Qt::Key_X) << 0 << 0 << u"x"_s;
        QTest::addRow("Enter twice, Backspace %s", side)
            << inPiece << QKeySequence(Qt::Key_Return, Qt::Key_Return, Qt::Key_Backspace) << 0
            << 0 << u"\n"_s;
    }
}

// A key at a piece's edge does to the memo's text what it does anywhere else, and undo and
// redo take it back and forth whole.
void TestMemoPieces::keysAtAPieceEdge()
{
    QFETCH(bool, caretInPiece);
    QFETCH(QKeySequence, keys);
    QFETCH(int, removedBefore);
    QFETCH(int, removedAfter);
    QFETCH(QString, inserted);
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    const Edge edge = firstEdge(*m_memo);
    placeCaret(*m_memo, edge.position + (caretInPiece ? 1 : 0));
    for (int k = 0; k < keys.count(); ++k)
        QTest::keySequence(m_memo.get(), QKeySequence(keys[k]));

    QString expected = text;
    expected.replace(edge.offset - removedBefore, removedBefore + removedAfter, inserted);
    QCOMPARE(memoText(*m_memo), expected);
    verifyPieces(*m_memo);
    // Typed on from the caret, the key lands where the memo's text says.
    QTest::keyClick(m_memo.get(), Qt::Key_Z);
    expected.insert(edge.offset - removedBefore + inserted.size(), u'z');
    QCOMPARE(memoText(*m_memo), expected);
    verifyUndoAndRedoAll(*m_memo, text, expected);
}

// Holding Backspace from the end of a piece to the line's start empties the piece: it takes
// no row, the caret stays in sight, and every key still deletes one character.
void TestMemoPieces::backspaceThroughAWholePiece()
{
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    const std::vector<int> breaks = MemoPieces::SoftBreaks(m_memo->document());
    const int secondEdge = breaks[1];
    placeCaret(*m_memo, secondEdge + 1);
    const qsizetype offset = secondEdge - 1;
    const int keys = int(offset - text.indexOf(u'\n') - 1) + 2;
    for (int k = 0; k < keys; ++k) {
        QTest::keyClick(m_memo.get(), Qt::Key_Backspace);
        QVERIFY(m_memo->textCursor().block().isVisible());
    }
    QString expected = text;
    expected.remove(offset - keys, keys);
    QCOMPARE(memoText(*m_memo), expected);
    verifyPieces(*m_memo);
}

// The text of a line's last two pieces deleted, one after the other, each selected exactly:
// the empty pieces take no row, and the caret stays where the text now ends.
void TestMemoPieces::emptyingTheLastPieces()
{
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    for (const int block : {2, 3}) {
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(blockPosition(*m_memo, block, 0));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        m_memo->setTextCursor(cursor);
        QTest::keyClick(m_memo.get(), Qt::Key_Delete);
        QVERIFY(m_memo->textCursor().block().isVisible());
        verifyPieces(*m_memo);
    }
    // The line is its first piece now.
    const qsizetype end = firstEdge(*m_memo).offset;
    QCOMPARE(memoText(*m_memo), text.first(end) + text.sliced(text.lastIndexOf(u'\n')));
    QTest::keyClick(m_memo.get(), Qt::Key_Z);
    QCOMPARE(memoText(*m_memo), text.first(end) + u'z' + text.sliced(text.lastIndexOf(u'\n')));
}

// A memo that starts with a long line, its start deleted into the second piece: the first
// block keeps no mark, so a line broken off it is a line of its own.
void TestMemoPieces::removingFromTheStartOfTheText()
{
    const QString text = u"word "_s.repeated(2000);
    SetMemoText(m_memo.get(), text);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(blockPosition(*m_memo, 1, 10), QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    const qsizetype removed = memoOffset(*m_memo, cursor.selectionEnd());
    QTest::keyClick(m_memo.get(), Qt::Key_Delete);
    QTest::keyClick(m_memo.get(), Qt::Key_Return);
    QCOMPARE(memoText(*m_memo), u'\n' + text.sliced(removed));
    verifyPieces(*m_memo);
}

void TestMemoPieces::removingASelection_data()
{
    // The words memo's blocks: 0 its first line, 1 to 3 the pieces of its long line, 4 its
    // last line. A selection from block and offset to block and offset.
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("typed");
    const QKeySequence del(Qt::Key_Delete);
    QTest::newRow("a line's start into its second piece")
        << QList<int>{1, 0, 2, 10} << del << QString();
    QTest::newRow("a whole piece") << QList<int>{2, 0, 3, 0} << del << QString();
    QTest::newRow("a piece's text, not its separators")
        << QList<int>{2, 0, 2, -1} << QKeySequence(Qt::Key_Backspace) << QString();
    QTest::newRow("a piece's start into the next line, typed over")
        << QList<int>{2, 0, 4, 2} << QKeySequence(Qt::Key_Q) << u"q"_s;
    QTest::newRow("the first line's end to a piece's start")
        << QList<int>{0, 5, 2, 0} << del << QString();
    QTest::newRow("backwards, a line's start into its last piece, cut")
        << QList<int>{3, 7, 1, 0} << QKeySequence(QKeySequence::Cut) << QString();
}

// Removing text from a block's start lets Qt give the block the format of the last one the
// selection reached into; the memo's line breaks stay where its text has them.
void TestMemoPieces::removingASelection()
{
    QFETCH(QList<int>, selection);
    QFETCH(QKeySequence, key);
    QFETCH(QString, typed);
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    const auto position = [&](int block, int plus) {
        return plus >= 0 ? blockPosition(*m_memo, block, plus)
                         : blockPosition(*m_memo, block + 1, plus);
    };
    const int anchor = position(selection[0], selection[1]);
    const int end = position(selection[2], selection[3]);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    const qsizetype from = memoOffset(*m_memo, std::min(anchor, end));
    const qsizetype to = memoOffset(*m_memo, std::max(anchor, end));
    QTest::keySequence(m_memo.get(), key);

    QString expected = text;
    expected.replace(from, to - from, typed);
    QCOMPARE(memoText(*m_memo), expected);
    verifyPieces(*m_memo);
    m_memo->undo();
    QCOMPARE(memoText(*m_memo), text);
    m_memo->redo();
    QCOMPARE(memoText(*m_memo), expected);
}

void TestMemoPieces::pasteAndInputMethodCommit_data()
{
    QTest::addColumn<bool>("inputMethod");
    QTest::addColumn<QString>("inserted");
    for (const bool inputMethod : {false, true}) {
        const char *how = inputMethod ? "committed" : "pasted";
        QTest::addRow("lines %s", how) << inputMethod << u"A\nB\r\nC"_s;
        QTest::addRow("a line %s", how) << inputMethod << u"one line"_s;
        QTest::addRow("a long line %s", how)
            << inputMethod << u"\nlong "_s + u"pasted "_s.repeated(3000) + u"\n"_s;
    }
}

// Text put in at a piece's start: every line break of it a line break of the memo (Qt would
// give the new blocks the piece's mark), a long line of it kept in pieces too.
void TestMemoPieces::pasteAndInputMethodCommit()
{
    QFETCH(bool, inputMethod);
    QFETCH(QString, inserted);
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    const Edge edge = firstEdge(*m_memo);
    placeCaret(*m_memo, edge.position + 1);
    if (inputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(inserted);
        QApplication::sendEvent(m_memo.get(), &commit);
    } else {
        QApplication::clipboard()->setText(inserted);
        m_memo->paste();
    }
    QString expected = text;
    expected.insert(edge.offset, QString(inserted).replace(u"\r\n"_s, u"\n"_s));
    QCOMPARE(memoText(*m_memo), expected);
    verifyPieces(*m_memo);
    m_memo->undo();
    QCOMPARE(memoText(*m_memo), text);
}

// A memo whose drop is reached directly: Qt delivers a drop only at the end of a real drag.
class DropTarget : public MemoEdit
{
public:
    using MemoEdit::dropEvent;
};

// Lines dropped from another program at a piece's start: its line breaks are the memo's.
void TestMemoPieces::dropAtAPieceStart()
{
    DropTarget memo;
    memo.resize(600, 400);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const QString text = wordsMemo();
    SetMemoText(&memo, text);
    const Edge edge = firstEdge(memo);
    // The place of the piece's first character on the screen.
    placeCaret(memo, edge.position + 1);
    memo.ensureCursorVisible();
    const QPoint at = memo.cursorRect().center();
    QMimeData data;
    data.setText(u"A\nB"_s);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    memo.dropEvent(&drop);

    const qsizetype dropped = memoOffset(memo, memo.textCursor().position()) - 3;
    QVERIFY(std::abs(dropped - edge.offset) <= 1);
    QString expected = text;
    expected.insert(dropped, u"A\nB"_s);
    QCOMPARE(memoText(memo), expected);
    verifyPieces(memo);
    memo.undo();
    QCOMPARE(memoText(memo), text);
}

// The editor's menu deletes as the Delete key does: a selection from a line's start into its
// second piece leaves the line a line of its own.
void TestMemoPieces::contextMenuDeleteKeepsTheLineBreaks()
{
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(blockPosition(*m_memo, 1, 0));
    cursor.setPosition(blockPosition(*m_memo, 2, 10), QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    const qsizetype from = memoOffset(*m_memo, cursor.selectionStart());
    const qsizetype to = memoOffset(*m_memo, cursor.selectionEnd());

    const QPoint at(20, 20);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, m_memo->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_memo->viewport(), &menuEvent);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QAction *remove = QApplication::activePopupWidget()->findChild<QAction *>(u"edit-delete"_s);
    QVERIFY(remove);
    remove->trigger();
    QApplication::activePopupWidget()->close();

    QString expected = text;
    expected.remove(from, to - from);
    QCOMPARE(memoText(*m_memo), expected);
    m_memo->undo();
    QCOMPARE(memoText(*m_memo), text);
}

void TestMemoPieces::copyLeavesThePiecesOut()
{
    const QString text = wordsMemo();
    SetMemoText(m_memo.get(), text);
    const Edge edge = firstEdge(*m_memo);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(edge.position - 6);
    cursor.setPosition(edge.position + 7, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    m_memo->copy();
    QCOMPARE(QApplication::clipboard()->text(), text.mid(edge.offset - 6, 12));

    m_memo->selectAll();
    m_memo->copy();
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// The autosave's read-out in steps hands on the memo's text, pieces joined.
void TestMemoPieces::readOutInStepsJoinsThePieces()
{
    const QString text = u"a\n"_s + u"word "_s.repeated(5000) + u"\nz"_s;
    SetMemoText(m_memo.get(), text);
    QString read;
    TEditorDocument document(m_memo.get(), 100, 3000);
    document.ReadOut([&](const QString &raw) { read = raw; });
    QVERIFY(document.IsReadingOut());
    QTRY_VERIFY(!document.IsReadingOut());
    QCOMPARE(MemoFile::fromEditorText(read), text);
}

void TestMemoPieces::randomEditsKeepTheText_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    // The soak (VELMORA_SOAK=1) runs many more, longer.
    const bool soak = qEnvironmentVariableIsSet("VELMORA_SOAK");
    for (quint32 seed = 1; seed <= (soak ? 400u : 8u); ++seed)
        QTest::addRow("seed %u", seed) << seed << (soak ? 400 : 120);
}

// Edits of every kind at random places, most of them near a piece's edge, each checked against
// the same edit of a plain string; then undo takes the memo back to its first text, and redo
// forward to its last.
void TestMemoPieces::randomEditsKeepTheText()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QRandomGenerator random(seed);
    const QString first = u"top\n"_s + u"some words "_s.repeated(1200) + u"\nmiddle\n"_s
        + QString(9000, u'x') + u"\n\nend "_s.repeated(2500);
    SetMemoText(m_memo.get(), first);
    QString model = first;

    // A place in the memo's text, as a document position; at a piece's edge on either side.
    const auto place = [&](qsizetype offset) {
        const std::vector<int> breaks = MemoPieces::SoftBreaks(m_memo->document());
        int position = MemoPieces::DocumentPosition(breaks, offset);
        if (std::binary_search(breaks.begin(), breaks.end(), position) && random.bounded(2))
            ++position;
        return position;
    };
    // Mostly near the edge of a piece, where the edits need care.
    const auto offset = [&]() -> qsizetype {
        const std::vector<int> breaks = MemoPieces::SoftBreaks(m_memo->document());
        if (breaks.empty() || random.bounded(4) == 0)
            return random.bounded(model.size() + 1);
        const size_t edge = random.bounded(int(breaks.size()));
        const qsizetype at = breaks[edge] - qsizetype(edge) + random.bounded(-3, 4);
        return std::clamp<qsizetype>(at, 0, model.size());
    };
    const auto select = [&](qsizetype from, qsizetype to) {
        QTextCursor cursor = m_memo->textCursor();
        const bool backwards = random.bounded(2);
        cursor.setPosition(place(backwards ? to : from));
        cursor.setPosition(place(backwards ? from : to), QTextCursor::KeepAnchor);
        m_memo->setTextCursor(cursor);
    };

    for (int step = 0; step < steps; ++step) {
        const qsizetype at = offset();
        const qsizetype length = std::min<qsizetype>(random.bounded(1, 6000), model.size() - at);
        const int kind = random.bounded(10);
        QString inserted;
        switch (kind) {
        case 0: // a letter
            placeCaret(*m_memo, place(at));
            QTest::keyClick(m_memo.get(), Qt::Key_K);
            model.insert(at, u'k');
            break;
        case 1: // Enter
            placeCaret(*m_memo, place(at));
            QTest::keyClick(m_memo.get(), Qt::Key_Return);
            model.insert(at, u'\n');
            break;
        case 2: // Backspace
            placeCaret(*m_memo, place(at));
            QTest::keyClick(m_memo.get(), Qt::Key_Backspace);
            if (at > 0)
                model.remove(at - 1, 1);
            break;
        case 3: // Delete
            placeCaret(*m_memo, place(at));
            QTest::keyClick(m_memo.get(), Qt::Key_Delete);
            model.remove(at, 1);
            break;
        case 4: // a selection deleted
            select(at, at + length);
            QTest::keyClick(m_memo.get(), Qt::Key_Delete);
            model.remove(at, length);
            break;
        case 5: // a selection typed over
            select(at, at + length);
            QTest::keyClick(m_memo.get(), Qt::Key_K);
            model.replace(at, length, u"k"_s);
            break;
        case 6: // a selection cut
            select(at, at + length);
            QTest::keySequence(m_memo.get(), QKeySequence::Cut);
            model.remove(at, length);
            break;
        case 8: { // a block's text exactly, deleted: a piece emptied
            const QTextBlock block =
                m_memo->document()->findBlockByNumber(random.bounded(m_memo->blockCount()));
            if (block.length() == 1)
                break;
            QTextCursor cursor = m_memo->textCursor();
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            m_memo->setTextCursor(cursor);
            const qsizetype from = memoOffset(*m_memo, cursor.selectionStart());
            model.remove(from, memoOffset(*m_memo, cursor.selectionEnd()) - from);
            QTest::keyClick(m_memo.get(), Qt::Key_Delete);
            break;
        }
        case 9: { // an input method's commit over a selection, sometimes breaking a line
            inserted = random.bounded(2) ? u"\u65e5\n\u672c"_s : u"\u65e5\u672c"_s;
            select(at, at + length / 8);
            QInputMethodEvent commit;
            commit.setCommitString(inserted);
            QApplication::sendEvent(m_memo.get(), &commit);
            model.replace(at, length / 8, inserted);
            break;
        }
        case 7: // lines pasted, sometimes a long one, over a selection
            inserted = random.bounded(3) == 0 ? u"p\n"_s + u"pasted "_s.repeated(1500) + u"\nq"_s
                                              : u"a\nb"_s;
            select(at, at + length / 4);
            QApplication::clipboard()->setText(inserted);
            m_memo->paste();
            model.replace(at, length / 4, inserted);
            break;
        }
        QVERIFY2(memoText(*m_memo) == model,
                 qPrintable(u"step %1, edit %2 at %3"_s.arg(step).arg(kind).arg(at)));
        verifyPieces(*m_memo);
    }
    verifyUndoAndRedoAll(*m_memo, first, model);
}

QTEST_MAIN(TestMemoPieces)
#include "tst_memopieces.moc"
