// The text cursor's blink rests after a spell without input and wakes at the next key or
// click. The blink is observed where it costs: the timers the editor's text control keeps with
// the event dispatcher. The spell's end is delivered by hand, so no test waits for it.
#include "caretblink.h"

#include "../support/countdowns.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

using Countdowns::age;
using Countdowns::dispatcher;

namespace {

// Not the platform's flash time, so that the blink's countdown (half of it) is told apart.
constexpr int TestFlashTime = 900;
// Not the default, so that the spell is seen to be the one asked for.
constexpr int TestIdleMs = 5 * 1000;


QObject *textControlOf(QPlainTextEdit *editor)
{
    for (QObject *child : editor->children())
        if (child->inherits("QWidgetTextControl"))
            return child;
    return nullptr;
}

// Whether the text control blinks: it counts down half the flash time, over and over.
bool blinks(QObject *control)
{
    const auto timers = dispatcher()->registeredTimers(control);
    return std::any_of(timers.cbegin(), timers.cend(),
                       [](const auto &timer) { return timer.interval == TestFlashTime / 2; });
}

QTimer *idleCountdownOf(CaretBlink *blink)
{
    return blink->findChild<QTimer *>();
}

// The countdown of the spell without input, as the dispatcher keeps it; empty when none runs.
QList<QAbstractEventDispatcher::TimerInfo> spellOf(CaretBlink *blink)
{
    return dispatcher()->registeredTimers(idleCountdownOf(blink));
}

// Ends the running spell without input, as the dispatcher does when its countdown runs out.
// False when no spell is counted.
bool endSpell(CaretBlink *blink)
{
    const auto spell = spellOf(blink);
    if (spell.isEmpty())
        return false;
    QTimerEvent event(spell.first().timerId);
    QCoreApplication::sendEvent(idleCountdownOf(blink), &event);
    return true;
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
    // At rest nothing wakes the program: neither the cursor's blink nor a countdown of its own.
    bool restsQuietly()
    {
        return !blink->IsBlinking() && dispatcher()->registeredTimers(control).isEmpty()
               && spellOf(blink).isEmpty();
    }

    QWidget window;
    QPlainTextEdit *editor = nullptr;
    QLineEdit *field = nullptr;
    CaretBlink *blink = nullptr;
    QObject *control = nullptr;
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
    QVERIFY(blinks(f.control));
    const auto spell = spellOf(f.blink);
    QCOMPARE(spell.size(), 1);
    QCOMPARE(spell.first().interval, TestIdleMs);

    // At rest the cursor stays on and nothing wakes the program for it.
    QVERIFY(endSpell(f.blink));
    QVERIFY(f.restsQuietly());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);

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
    QVERIFY(blinks(f.control));

    // And rests again after the next spell without input.
    QVERIFY(endSpell(f.blink));
    QVERIFY(!f.blink->IsBlinking());
    QVERIFY(!blinks(f.control));
}

void TestCaretBlink::typingKeepsTheBlink()
{
    // Each key starts the spell afresh: a key just before the spell runs out gives it back whole.
    Fixture f;
    QVERIFY(f.focusEditor());
    for (int key = 1; key <= 3; ++key) {
        const auto before = spellOf(f.blink);
        QCOMPARE(before.size(), 1);
        age(idleCountdownOf(f.blink), before.first().timerId, TestIdleMs * 9 / 10);
        const int left = dispatcher()->remainingTime(before.first().timerId);

        QTest::keyClick(f.editor, Qt::Key_X);
        const auto after = spellOf(f.blink);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().interval, TestIdleMs);
        QVERIFY2(dispatcher()->remainingTime(after.first().timerId) > left,
                 qPrintable(u"key %1 did not start the spell afresh"_s.arg(key)));
    }
    QVERIFY(f.blink->IsBlinking());
    QVERIFY(endSpell(f.blink));
    QVERIFY(!f.blink->IsBlinking());
}

void TestCaretBlink::restsOnlyWhileTheEditorHasTheFocus()
{
    Fixture f;
    QVERIFY(f.focusEditor());
    QVERIFY(endSpell(f.blink));
    QVERIFY(!f.blink->IsBlinking());

    // The other field gets the flash time back at once, and no spell is counted while it has
    // the focus.
    f.field->setFocus();
    QVERIFY(f.field->hasFocus());
    QVERIFY(f.blink->IsBlinking());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);
    QVERIFY(spellOf(f.blink).isEmpty());

    // Back in the editor, the spell starts with the focus; a spell cut short by the focus
    // leaving is not counted on, or it would stop the other field's blink.
    f.editor->setFocus();
    QVERIFY(f.blink->IsBlinking());
    QVERIFY(blinks(f.control));
    QCOMPARE(spellOf(f.blink).size(), 1);
    f.field->setFocus();
    QVERIFY(spellOf(f.blink).isEmpty());
    f.editor->setFocus();
    QVERIFY(endSpell(f.blink));
    QVERIFY(!f.blink->IsBlinking());
}

void TestCaretBlink::goingAwayGivesTheFlashTimeBack()
{
    auto f = std::make_unique<Fixture>();
    QVERIFY(f->focusEditor());
    QVERIFY(endSpell(f->blink));
    QVERIFY(!f->blink->IsBlinking());
    delete f->blink;
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);

    // The same when the editor goes, with the service it owns.
    auto *blink = new CaretBlink(f->editor, TestIdleMs);
    QVERIFY(f->focusEditor());
    QVERIFY(endSpell(blink));
    QVERIFY(!blink->IsBlinking());
    f.reset();
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), TestFlashTime);
}

QTEST_MAIN(TestCaretBlink)
#include "tst_caretblink.moc"
