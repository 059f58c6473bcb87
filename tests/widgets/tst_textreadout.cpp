// Reading a document's text out over several turns of the event loop: whatever is edited in
// between, the text handed on is the document's at that moment, whole and exact.
#include "textreadout.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

using Edit = std::function<void(QTextDocument &)>;
Q_DECLARE_METATYPE(Edit)

namespace {

// Paragraphs of 2 to 6 characters, one holding a no-break space, a line separator and a
// character outside the BMP, which the read-out must pass on as they are.
const QString Paragraphs = u"aa\nbbb\nc\u00a0c\u2028c\nd\U0001F600dd\neeeeee\nff"_s;
// With steps of 4 characters, which end where a paragraph begins, the first reads "aa" and the
// break after it: the read-out then stands at 3, the start of the second paragraph.
constexpr qsizetype Step = 4;
constexpr int ReachedAfterFirstStep = 3;

void insertAt(QTextDocument &document, int position, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.insertText(text);
}

void replaceAt(QTextDocument &document, int position, int count, const QString &text)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + count, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void removeAt(QTextDocument &document, int position, int count)
{
    replaceAt(document, position, count, {});
}

struct Readout
{
    QTextDocument document{Paragraphs};
    QObject owner;
    int handedOn = 0;
    std::optional<QString> text;
    TextReadout readout{&document, [this](const QString &read) { ++handedOn; text = read; },
                        &owner, 0, Step};
};

} // namespace

class TestTextReadout : public QObject
{
    Q_OBJECT

private slots:
    void readsInStepsThroughTheEventLoop();
    void shortTextIsHandedOnAtOnce();
    void editsWhileReading_data();
    void editsWhileReading();
    void finishAndCancel();
};

void TestTextReadout::readsInStepsThroughTheEventLoop()
{
    Readout r;
    r.readout.Start();
    QVERIFY(r.readout.IsRunning());
    QVERIFY(!r.text);
    // A second start while it reads goes on with the same read-out.
    r.readout.Start();
    QTRY_VERIFY(r.text.has_value());
    QCOMPARE(r.handedOn, 1);
    QCOMPARE(*r.text, r.document.toRawText());
    QVERIFY(!r.readout.IsRunning());
}

void TestTextReadout::shortTextIsHandedOnAtOnce()
{
    QTextDocument document(u"short\nmemo"_s);
    std::optional<QString> text;
    TextReadout readout(&document, [&](const QString &read) { text = read; }, &document, 10, 4);
    readout.Start();
    QCOMPARE(text, document.toRawText());
    QVERIFY(!readout.IsRunning());
}

void TestTextReadout::editsWhileReading_data()
{
    QTest::addColumn<Edit>("edit");

    // The length stays: only the read-out itself can tell the text changed.
    QTest::newRow("a character already read replaced")
        << Edit([](QTextDocument &d) { replaceAt(d, 1, 1, u"Q"_s); });
    QTest::newRow("a break already read replaced by a letter")
        << Edit([](QTextDocument &d) { replaceAt(d, ReachedAfterFirstStep - 1, 1, u"R"_s); });
    QTest::newRow("typed into a paragraph already read")
        << Edit([](QTextDocument &d) { insertAt(d, 1, u"X"_s); });
    QTest::newRow("a break typed into a paragraph already read")
        << Edit([](QTextDocument &d) { insertAt(d, 1, u"\n"_s); });
    QTest::newRow("two paragraphs already read joined")
        << Edit([](QTextDocument &d) { removeAt(d, 2, 1); });
    QTest::newRow("a deletion across the place reached")
        << Edit([](QTextDocument &d) { removeAt(d, 1, 5); });
    QTest::newRow("typed at the place reached")
        << Edit([](QTextDocument &d) { insertAt(d, ReachedAfterFirstStep, u"Y"_s); });
    QTest::newRow("typed after the place reached")
        << Edit([](QTextDocument &d) { insertAt(d, d.characterCount() - 1, u"end\nmore"_s); });
    QTest::newRow("the whole text replaced")
        << Edit([](QTextDocument &d) { d.setPlainText(u"new\ntext"_s); });
    QTest::newRow("everything deleted")
        << Edit([](QTextDocument &d) { removeAt(d, 0, d.characterCount() - 1); });
    QTest::newRow("an edit undone")
        << Edit([](QTextDocument &d) { insertAt(d, 0, u"Z"_s); d.undo(); });
}

void TestTextReadout::editsWhileReading()
{
    QFETCH(Edit, edit);

    Readout r;
    r.readout.Start();
    QVERIFY(!r.text);
    edit(r.document);
    // And once more, between the later steps.
    QTest::qWait(0);
    if (!r.text)
        insertAt(r.document, 0, u"again"_s);
    QTRY_VERIFY(r.text.has_value());
    QCOMPARE(r.handedOn, 1);
    QCOMPARE(*r.text, r.document.toRawText());
}

void TestTextReadout::finishAndCancel()
{
    Readout r;
    r.readout.Start();
    r.readout.Finish();
    QCOMPARE(r.text, r.document.toRawText());

    Readout cancelled;
    cancelled.readout.Start();
    cancelled.readout.Cancel();
    QVERIFY(!cancelled.readout.IsRunning());
    QTest::qWait(50);
    QCOMPARE(cancelled.handedOn, 0);
    // Nothing runs, so nothing to finish.
    cancelled.readout.Finish();
    QCOMPARE(cancelled.handedOn, 0);
}

QTEST_MAIN(TestTextReadout)
#include "tst_textreadout.moc"
