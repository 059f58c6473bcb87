// Keys at a long line's piece edge, beside the same keys in Qt's own editor holding the same
// line whole: the same text, selection, row of the caret and clipboard, through undo and redo.
#include "memoedit.h"
#include "memofile.h"
#include "memopieces.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Long lines of about 10 000 characters (three pieces), each cut differently: after a space,
// inside a run with no place to wrap, between Japanese characters.
QString longLine(const QString &context)
{
    if (context == "words"_L1)
        return u"word, two.words "_s.repeated(640);
    if (context == "digits"_L1) {
        QString digits;
        for (int i = 0; i < 10000; ++i)
            digits += QChar(u'0' + i % 10);
        return digits;
    }
    return u"会議メモ、次回は金曜日。"_s.repeated(850);
}

QString memoText(const QPlainTextEdit &edit)
{
    return MemoFile::fromEditorText(MemoPieces::RawText(edit.document()));
}

// The memo offset of a document position (the same in an editor without pieces).
qsizetype memoOffset(const QPlainTextEdit &edit, int position)
{
    const std::vector<int> breaks = MemoPieces::SoftBreaks(edit.document());
    return position - (std::lower_bound(breaks.begin(), breaks.end(), position) - breaks.begin());
}

// The memo offset where the row the caret shows on starts.
qsizetype caretRowStart(const QPlainTextEdit &edit)
{
    const QTextCursor cursor = edit.textCursor();
    const QTextBlock block = cursor.block();
    edit.document()->documentLayout()->blockBoundingRect(block);
    const QTextLine row = block.layout()->lineForTextPosition(cursor.positionInBlock());
    return memoOffset(edit, block.position() + (row.isValid() ? row.textStart() : 0));
}

// What a test sees of an editor: its text, selection and caret row, in memo offsets.
struct State
{
    QString text;
    qsizetype anchor;
    qsizetype position;
    qsizetype row;
};

State state(const QPlainTextEdit &edit)
{
    const QTextCursor cursor = edit.textCursor();
    return {memoText(edit), memoOffset(edit, cursor.anchor()), memoOffset(edit, cursor.position()),
            caretRowStart(edit)};
}

// Where the two differ, said briefly.
QString difference(const State &pieces, const State &whole, qsizetype edge)
{
    if (pieces.text != whole.text) {
        qsizetype at = 0;
        while (at < std::min(pieces.text.size(), whole.text.size())
               && pieces.text[at] == whole.text[at])
            ++at;
        return u"texts differ from %1 (edge %2): lengths %3 and %4"_s.arg(at).arg(edge).arg(
            pieces.text.size()).arg(whole.text.size());
    }
    return u"edge %1: pieces anchor %2 position %3 row %4, whole anchor %5 position %6 row %7"_s
        .arg(edge).arg(pieces.anchor).arg(pieces.position).arg(pieces.row).arg(whole.anchor)
        .arg(whole.position).arg(whole.row);
}

// A width at which Qt's editor wraps the whole line at `offset` in its block: there the
// pieces' editor, whose piece ends there, shows the same rows. Found once for each text.
int widthWrappingAt(QPlainTextEdit &whole, int blockNumber, int offset)
{
    static std::map<QString, int> found;
    const auto known = found.find(whole.document()->toRawText());
    if (known != found.end()) {
        whole.resize(known->second, whole.height());
        return known->second;
    }
    for (int width = 300; width < 1200; ++width) {
        whole.resize(width, whole.height());
        const QTextBlock block = whole.document()->findBlockByNumber(blockNumber);
        whole.document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        for (int row = 0; row < layout->lineCount(); ++row) {
            if (layout->lineAt(row).textStart() == offset) {
                found[whole.document()->toRawText()] = width;
                return width;
            }
        }
    }
    return -1;
}

void send(QPlainTextEdit &edit, const QString &action)
{
    if (action == "@doubleClick"_L1) {
        // Where the caret shows: the same place of the same rows in both editors.
        QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, edit.cursorRect().center());
    } else if (action == "@selectAll"_L1) {
        edit.selectAll();
    } else if (action == "@copy"_L1) {
        edit.copy();
    } else if (action.startsWith("@paste:"_L1)) {
        QApplication::clipboard()->setText(action.sliced(7));
        edit.paste();
    } else if (action.startsWith("@type:"_L1)) {
        QTest::keyClicks(&edit, action.sliced(6));
    } else if (action.startsWith("@commit:"_L1)) {
        QInputMethodEvent commit;
        commit.setCommitString(action.sliced(8));
        QApplication::sendEvent(&edit, &commit);
    } else if (action.startsWith("@preedit:"_L1)) {
        QInputMethodEvent preedit(action.sliced(9), {});
        QApplication::sendEvent(&edit, &preedit);
    } else if (action == "@DeleteEndOfLine"_L1) {
        QTest::keySequence(&edit,
                           QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).value(0));
    } else if (action == "@DeleteCompleteLine"_L1) {
        QTest::keySequence(&edit,
                           QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).value(0));
    } else {
        QTest::keySequence(&edit, QKeySequence::fromString(action));
    }
}

} // namespace

class TestPieceKeys : public QObject
{
    Q_OBJECT

private slots:
    void keysAtAPieceEdgeAsInAWholeLine_data();
    void keysAtAPieceEdgeAsInAWholeLine();
};

void TestPieceKeys::keysAtAPieceEdgeAsInAWholeLine_data()
{
    // From the caret `from` characters after the edge (at it: on either side of the separator),
    // the actions: keys as Qt writes them, or @-named ones.
    QTest::addColumn<QString>("context");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("beforeSeparator");
    QTest::addColumn<QStringList>("actions");
    const auto times = [](int count, const QString &key) {
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << key;
        return keys;
    };
    const std::vector<std::tuple<const char *, int, QStringList>> rows = {
        {"Left", 0, {u"Left"_s}},
        {"Left x3", 1, times(3, u"Left"_s)},
        {"Right", 0, {u"Right"_s}},
        {"Right x3", -1, times(3, u"Right"_s)},
        {"Shift+Left x6", 3, times(6, u"Shift+Left"_s)},
        {"Shift+Right x6", -3, times(6, u"Shift+Right"_s)},
        {"Shift+Right x3, Shift+Left x5", -1,
         times(3, u"Shift+Right"_s) + times(5, u"Shift+Left"_s)},
        {"Ctrl+Left", 0, {u"Ctrl+Left"_s}},
        {"Ctrl+Left after the edge", 2, {u"Ctrl+Left"_s}},
        {"Ctrl+Right", 0, {u"Ctrl+Right"_s}},
        {"Ctrl+Right before the edge", -2, {u"Ctrl+Right"_s}},
        {"Ctrl+Shift+Left x2", 2, times(2, u"Ctrl+Shift+Left"_s)},
        {"Ctrl+Shift+Right x2", -2, times(2, u"Ctrl+Shift+Right"_s)},
        {"Home", 2, {u"Home"_s}},
        {"Home at the edge", 0, {u"Home"_s}},
        {"End", -2, {u"End"_s}},
        {"End, Right", -2, {u"End"_s, u"Right"_s}},
        {"Shift+Home", 2, {u"Shift+Home"_s}},
        {"Shift+End", -2, {u"Shift+End"_s}},
        {"Up", 2, {u"Up"_s}},
        {"Down", -2, {u"Down"_s}},
        {"Backspace", 0, {u"Backspace"_s}},
        {"Backspace x3", 1, times(3, u"Backspace"_s)},
        {"Delete", 0, {u"Delete"_s}},
        {"Delete x3", -1, times(3, u"Delete"_s)},
        {"Ctrl+Backspace", 0, {u"Ctrl+Backspace"_s}},
        {"Ctrl+Backspace after the edge", 2, {u"Ctrl+Backspace"_s}},
        {"Ctrl+Delete", 0, {u"Ctrl+Delete"_s}},
        {"Ctrl+Delete before the edge", -2, {u"Ctrl+Delete"_s}},
        {"Ctrl+K before the edge", -5, {u"@DeleteEndOfLine"_s}},
        {"Ctrl+K", 0, {u"@DeleteEndOfLine"_s}},
        {"the key deleting the line", 3, {u"@DeleteCompleteLine"_s}},
        {"a selection across, Backspace", 1, times(3, u"Shift+Left"_s) << u"Backspace"_s},
        {"a selection across, typed over", -2, times(4, u"Shift+Right"_s) << u"@type:xy"_s},
        {"typed", 0, {u"@type:ab"_s}},
        {"typed, Left x2, typed", 1, {u"@type:ab"_s, u"Left"_s, u"Left"_s, u"@type:c"_s}},
        {"a double click before the edge", -2, {u"@doubleClick"_s}},
        {"a double click after the edge", 2, {u"@doubleClick"_s}},
        {"a double click, copy", 2, {u"@doubleClick"_s, u"@copy"_s}},
        {"Ctrl+A, copy", 0, {u"@selectAll"_s, u"@copy"_s}},
        {"a copy across", 3, times(6, u"Shift+Left"_s) << u"@copy"_s},
        {"a cut across", 3, times(6, u"Shift+Left"_s) << u"Ctrl+X"_s},
        {"pasted over a selection across", 3, times(6, u"Shift+Left"_s) << u"@paste:P\nQ"_s},
        {"pasted", 0, {u"@paste:pasted"_s}},
        {"input method commit", 0, {u"@commit:日本"_s}},
        {"input method preedit, commit", 0, {u"@preedit:にほん"_s, u"@commit:日本"_s}},
        {"input method commit over a selection across", 2,
         times(4, u"Shift+Left"_s) << u"@commit:語"_s},
    };
    for (const char *context : {"words", "digits", "Japanese"}) {
        for (const auto &[name, from, actions] : rows) {
            QTest::addRow("%s: %s", context, name)
                << QString::fromLatin1(context) << from << false << actions;
            if (from == 0)
                QTest::addRow("%s: %s, caret before the separator", context, name)
                    << QString::fromLatin1(context) << from << true << actions;
        }
    }
}

void TestPieceKeys::keysAtAPieceEdgeAsInAWholeLine()
{
    QFETCH(QString, context);
    QFETCH(int, from);
    QFETCH(bool, beforeSeparator);
    QFETCH(QStringList, actions);
    // Keys that the desktop's key scheme binds (Ctrl+K on X11), not the offscreen platform's.
    if ((actions.contains(u"@DeleteEndOfLine"_s)
         && QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty())
        || (actions.contains(u"@DeleteCompleteLine"_s)
            && QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine).isEmpty()))
        QSKIP("no key is bound to this here");

    const QString text = u"first line\n"_s + longLine(context) + u"\nlast"_s;
    QWidget host;
    host.resize(2600, 500);
    auto *whole = new QPlainTextEdit(&host);
    auto *pieces = new MemoEdit(&host);
    whole->setFont(pieces->font());
    for (QPlainTextEdit *edit : {whole, static_cast<QPlainTextEdit *>(pieces)}) {
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->resize(600, 480);
    }
    whole->setPlainText(text);
    SetMemoText(pieces, text);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    const std::vector<int> breaks = MemoPieces::SoftBreaks(pieces->document());
    QVERIFY(!breaks.empty());
    const qsizetype edge = breaks.front();
    const int lineStart = int(text.indexOf(u'\n')) + 1;
    const int width = widthWrappingAt(*whole, 1, int(edge) - lineStart);
    QVERIFY2(width > 0, "no width wraps the whole line at the piece's edge");
    pieces->setGeometry(width + 10, 0, width, whole->height());

    const auto place = [](QPlainTextEdit *edit, int position) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    };
    place(whole, int(edge) + from);
    place(pieces, MemoPieces::DocumentPosition(breaks, edge + from)
                      + (from == 0 && !beforeSeparator ? 1 : 0));
    QString clipboardWhole;
    QString clipboardPieces;
    for (const QString &action : actions) {
        send(*whole, action);
        clipboardWhole = QApplication::clipboard()->text();
        send(*pieces, action);
        clipboardPieces = QApplication::clipboard()->text();
        if (action == "@copy"_L1 || action == "Ctrl+X"_L1)
            QCOMPARE(clipboardPieces, clipboardWhole);
    }
    const State after = state(*whole);
    State got = state(*pieces);
    // Where the text is as it was, the rows are too, and the caret shows on the same one. (An
    // edit next to the edge moves the whole line's wraps; the piece's end stays a row's end.)
    const bool rowsAlike = after.text == text;
    QVERIFY2(got.text == after.text && got.anchor == after.anchor
                 && got.position == after.position && (!rowsAlike || got.row == after.row),
             qPrintable(difference(got, after, edge)));

    // Undo takes back the same step, redo brings it again.
    QTest::keySequence(whole, QKeySequence::Undo);
    QTest::keySequence(pieces, QKeySequence::Undo);
    QCOMPARE(memoText(*pieces), memoText(*whole));
    QTest::keySequence(whole, QKeySequence::Redo);
    QTest::keySequence(pieces, QKeySequence::Redo);
    QCOMPARE(memoText(*pieces), after.text);
    QCOMPARE(memoText(*whole), after.text);
}

QTEST_MAIN(TestPieceKeys)
#include "tst_piecekeys.moc"
