// The memo's editor as the keeper of memo.txt sees it: whether its undo history shows the text
// to be the one last read, so that an edit undone back to it needs no read-out.
#include "editordocument.h"

#include <QPlainTextEdit>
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

QTEST_MAIN(TestEditorDocument)

#include "tst_editordocument.moc"
