// The text cursor's blink rests after a spell without input and wakes at the next key or
// click. The blink is observed where it costs: the timer events of the editor's text control.
#include "caretblink.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fast blink, so that a short wait shows whether the control still wakes.
constexpr int TestFlashTime = 40;
constexpr int TestIdleMs = 150;

// Counts the timer events of one object: the blink of a text control is its timer.
class TimerCounter : public QObject
{
public:
    explicit TimerCounter(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

QObject *textControlOf(QPlainTextEdit *editor)
{
    for (QObject *child : editor->children())
        if (child->inherits("QWidgetTextControl"))
            return child;
    return nullptr;
}

// A window with the memo's editor and another field to move the focus to.
struct Fixture
{
    explicit Fixture(int idleMs = TestIdleMs)
    {
        auto *layout = new QVBoxLayout(&window);
        editor = new QPlainTextEdit(u"memo"_s);
        field = new QLineEdit;
        layout->addWidget(editor);
        layout->addWidget(field);
        blink = new CaretBlink(editor, idleMs);
        control = textControlOf(editor);
        ticks = std::make_unique<TimerCounter>(control);
        window.resize(300, 200);
        window.show();
    }
    bool focusEditor()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // The focus comes in now, whichever widget the activation gave it to.
        field->setFocus();
        editor->setFocus();
        return editor->hasFocus();
    }
    // Whether the text control woke during a wait of many blink periods.
    bool controlWakesWithin(int milliseconds)
    {
        ticks->count = 0;
        QTest::qWait(milliseconds);
        return ticks->count > 0;
    }

    QWidget window;
    QPlainTextEdit *editor = nullptr;
    QLineEdit *field = nullptr;
    CaretBlink *blink = nullptr;
    QObject *control = nullptr;
    std::unique_ptr<TimerCounter> ticks;
};

} // namespace

class TestCaretBlink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QGuiApplication::styleHints()->setCursorFlashTime(TestFlashTime);
    }
    void init() { QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime); }

    void restsAfterIdleAndWakesOnInput_data();
    void restsAfterIdleAndWakesOnInput();
    void typingKeepsTheBlink();
    void restsOnlyWhileTheEditorHasTheFocus();
    void goingAwayGivesTheFlashTimeBack();
};

void TestCaretBlink::restsAfterIdleAndWakesOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("key") << u"key"_s;
    QTest::newRow("input method commit") << u"commit"_s;
    QTest::newRow("click") << u"click"_s;
    QTest::newRow("double click") << u"double click"_s;
}

void TestCaretBlink::restsAfterIdleAndWakesOnInput()
{
    QFETCH(QString, input);
    Fixture f;
    QVERIFY(f.control);
    QVERIFY(f.focusEditor());
    QVERIFY(f.blink->IsBlinking());
    QVERIFY(f.controlWakesWithin(100));

    // At rest the cursor stays on and nothing wakes the program for it.
    QTRY_VERIFY(!f.blink->IsBlinking());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    QVERIFY(!f.controlWakesWithin(300));

    if (input == u"key") {
        QTest::keyClick(f.editor, Qt::Key_A);
        QCOMPARE(f.editor->toPlainText(), u"amemo"_s);
    } else if (input == u"commit") {
        QInputMethodEvent commit;
        commit.setCommitString(u"日本"_s);
        QCoreApplication::sendEvent(f.editor, &commit);
        QCOMPARE(f.editor->toPlainText(), u"日本memo"_s);
    } else if (input == u"click") {
        QTest::mouseClick(f.editor->viewport(), Qt::LeftButton);
    } else {
        QTest::mouseDClick(f.editor->viewport(), Qt::LeftButton);
    }
    QVERIFY(f.blink->IsBlinking());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);
    QVERIFY(f.controlWakesWithin(100));

    // And rests again after the next spell without input.
    QTRY_VERIFY(!f.blink->IsBlinking());
}

void TestCaretBlink::typingKeepsTheBlink()
{
    // Each key starts the spell afresh: keys ten times closer together than the spell never
    // let the blink rest.
    constexpr int idleMs = 1000;
    Fixture f(idleMs);
    QVERIFY(f.focusEditor());
    for (int key = 0; key < 15; ++key) {
        QTest::keyClick(f.editor, Qt::Key_X);
        QTest::qWait(idleMs / 10);
        QVERIFY2(f.blink->IsBlinking(), qPrintable(u"rested after key %1"_s.arg(key + 1)));
    }
    QTRY_VERIFY(!f.blink->IsBlinking());
}

void TestCaretBlink::restsOnlyWhileTheEditorHasTheFocus()
{
    Fixture f;
    QVERIFY(f.focusEditor());
    QTRY_VERIFY(!f.blink->IsBlinking());

    // The other field gets the flash time back at once.
    f.field->setFocus();
    QVERIFY(f.field->hasFocus());
    QVERIFY(f.blink->IsBlinking());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);
    QTest::qWait(TestIdleMs * 3);
    QVERIFY(f.blink->IsBlinking());

    // Back in the editor, the spell starts with the focus.
    f.editor->setFocus();
    QVERIFY(f.blink->IsBlinking());
    QVERIFY(f.controlWakesWithin(100));
    QTRY_VERIFY(!f.blink->IsBlinking());
}

void TestCaretBlink::goingAwayGivesTheFlashTimeBack()
{
    auto f = std::make_unique<Fixture>();
    QVERIFY(f->focusEditor());
    QTRY_VERIFY(!f->blink->IsBlinking());
    delete f->blink;
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);

    // The same when the editor goes, with the service it owns.
    auto *blink = new CaretBlink(f->editor, TestIdleMs);
    QVERIFY(f->focusEditor());
    QTRY_VERIFY(!blink->IsBlinking());
    f.reset();
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);
}

QTEST_MAIN(TestCaretBlink)
#include "tst_caretblink.moc"
