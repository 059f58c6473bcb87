// The memo's editor as the keeper of memo.txt sees it: whether its undo history shows the text
// to be the one last read, so that an edit undone back to it needs no read-out; and that a
// read-out of only what changed gives the editor's whole text, whatever the edits were.
#include "editordocument.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Editor
{
    QPlainTextEdit memo;
    TEditorDocument document{&memo};
    QString lastRead;

    void readOut()
    {
        document.ReadOut([this](const QString &text) { lastRead = text; });
        QTRY_VERIFY(!document.IsReadingOut());
    }
    void type(const QString &text) { QTest::keyClicks(&memo, text); }
};

using Steps = std::function<void(Editor &)>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestEditorDocument : public QObject
{
    Q_OBJECT

private slots:
    void asLastRead_data();
    void asLastRead();
    void readOutHoldsEveryEdit_data();
    void readOutHoldsEveryEdit();
};

void TestEditorDocument::asLastRead_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("asLastRead");

    QTest::newRow("nothing typed") << Steps([](Editor &) {}) << true;
    QTest::newRow("typed") << Steps([](Editor &e) { e.type(u"ab"_s); }) << false;
    QTest::newRow("typed, undone") << Steps([](Editor &e) {
        e.type(u"ab"_s);
        e.memo.undo();
    }) << true;
    QTest::newRow("typed, undone, redone") << Steps([](Editor &e) {
        e.type(u"ab"_s);
        e.memo.undo();
        e.memo.redo();
    }) << false;
    // Typing goes on after the read-out: Qt would merge it into the undo step of the typing
    // before, which the read-out ends.
    QTest::newRow("typed on after a read-out, undone") << Steps([](Editor &e) {
        e.type(u"ab"_s);
        e.readOut();
        e.type(u"cd"_s);
        e.memo.undo();
    }) << true;
    QTest::newRow("undone back past the read-out") << Steps([](Editor &e) {
        e.type(u"ab"_s);
        e.readOut();
        e.type(u"cd"_s);
        e.memo.undo();
        e.memo.undo();
    }) << false;
    QTest::newRow("deleted after a read-out, typed anew") << Steps([](Editor &e) {
        e.type(u"ab"_s);
        e.readOut();
        QTest::keyClick(&e.memo, Qt::Key_Backspace);
        e.type(u"x"_s);
    }) << false;
    QTest::newRow("lines of another machine merged, undone") << Steps([](Editor &e) {
        e.document.Replace(u"seed\nline"_s, u"seed\ntheirs\nline"_s);
        e.memo.undo();
    }) << true;
    QTest::newRow("lines of another machine merged") << Steps([](Editor &e) {
        e.document.Replace(u"seed\nline"_s, u"seed\ntheirs\nline"_s);
    }) << false;
    QTest::newRow("a paragraph of pieces typed into, undone") << Steps([](Editor &e) {
        e.document.Load(u"seed\n"_s + QString(20000, u'x'));
        e.lastRead = e.document.EditorText();
        e.memo.moveCursor(QTextCursor::End);
        e.type(u"yz"_s);
        QTest::keyClick(&e.memo, Qt::Key_Return);
        e.memo.undo();
        e.memo.undo();
    }) << true;
}

void TestEditorDocument::asLastRead()
{
    QFETCH(Steps, steps);
    QFETCH(bool, asLastRead);
    Editor e;
    e.document.Load(u"seed\nline"_s);
    e.lastRead = e.document.EditorText();
    e.memo.moveCursor(QTextCursor::End);
    steps(e);
    QCOMPARE(e.document.IsAsLastRead(), asLastRead);
    // Never said of a text other than the one read.
    if (e.document.IsAsLastRead())
        QCOMPARE(e.document.EditorText(), e.lastRead);
}

void TestEditorDocument::readOutHoldsEveryEdit_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("longLine");
    for (quint32 seed = 1; seed <= 4; ++seed)
        QTest::addRow("edits %u", seed) << seed << false;
    QTest::addRow("edits, a line held in pieces") << 5u << true;
}

// Random edits of every kind the memo meets (keys, deletes, pastes of several lines, edit
// blocks whose edits go backwards, undo and redo, a merge's replacement, an input method's
// commit over a selection), each read out now and then: the text read out is always the
// document's, read whole.
void TestEditorDocument::readOutHoldsEveryEdit()
{
    QFETCH(quint32, seed);
    QFETCH(bool, longLine);
    QRandomGenerator random(seed);
    Editor e;
    QString seedText;
    for (int line = 0; line < 200; ++line)
        seedText += u"line %1 of the memo 会議メモ\n"_s.arg(line);
    if (longLine)
        seedText += QString(9000, u'w') + u'\n';
    e.document.Load(seedText);
    QCOMPARE(e.document.EditorText(), MemoText(&e.memo));
    QTextDocument *document = e.memo.document();
    const auto position = [&] { return int(random.bounded(document->characterCount())); };
    const QStringList pieces = {u"x"_s, u"\n"_s, u"two\nlines"_s, u"a\r\nb"_s,
                                u"in\u2028line"_s, u"かな"_s, u"\U0001F600"_s};
    const auto piece = [&] { return pieces[random.bounded(int(pieces.size()))]; };
    for (int step = 0; step < 600; ++step) {
        QTextCursor cursor(document);
        switch (random.bounded(9)) {
        case 0:
            cursor.setPosition(position());
            cursor.insertText(piece());
            break;
        case 1:
            cursor.setPosition(position());
            cursor.setPosition(position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2: {
            // Later edits before earlier ones, in one undo step.
            cursor.beginEditBlock();
            const int high = position();
            cursor.setPosition(high);
            cursor.insertText(piece());
            cursor.setPosition(random.bounded(high + 1));
            cursor.deleteChar();
            cursor.setPosition(0);
            cursor.insertText(piece());
            cursor.endEditBlock();
            break;
        }
        case 3:
            e.memo.undo();
            break;
        case 4:
            e.memo.redo();
            break;
        case 5: {
            const QString now = MemoText(&e.memo);
            QString merged = now;
            const qsizetype at = merged.indexOf(u'\n', random.bounded(int(merged.size()) + 1));
            merged.insert(at < 0 ? merged.size() : at, u"\nmerged line"_s);
            e.document.Replace(now, merged);
            break;
        }
        case 6: {
            QTextCursor selection(document);
            selection.setPosition(position());
            selection.setPosition(position(), QTextCursor::KeepAnchor);
            e.memo.setTextCursor(selection);
            QInputMethodEvent commit;
            commit.setCommitString(u"変換"_s);
            QCoreApplication::sendEvent(&e.memo, &commit);
            break;
        }
        case 7:
            e.memo.moveCursor(QTextCursor::End);
            e.type(u"ab"_s);
            QTest::keyClick(&e.memo, Qt::Key_Backspace);
            break;
        default:
            e.readOut();
            QCOMPARE(e.lastRead, MemoText(&e.memo));
            break;
        }
        QCOMPARE(e.document.EditorText(), MemoText(&e.memo));
    }
    e.readOut();
    QCOMPARE(e.lastRead, MemoText(&e.memo));
}

QTEST_MAIN(TestEditorDocument)

#include "tst_editordocument.moc"
