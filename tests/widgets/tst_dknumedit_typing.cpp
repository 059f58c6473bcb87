// Text reaching the numeric field: typed keys through the character filter and its beep,
// input-method text, editing keys and the clipboard.
#include "UnitTDKNumEdit.h"
#include "beep.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Sends text into a numeric field by the routes a user has (key events, input-method events, the
// clipboard) and checks the text left in it, the clamped number read from it and the beeps heard.
// Keyboard and input-method text is filtered character by character, while pasted text goes in as
// it is. Text and Value may therefore disagree: out-of-range or unparsable text stays visible
// while Value gives a number within the bounds. Each data row gets a new field and a zeroed beep
// count, so rows do not depend on one another.
class TestDKNumEditTyping : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void refusedCharactersNeverReachOnKeyPress();
    void editingKeysPassTheFilter();
    void inputMethodText_data();
    void inputMethodText();
    void cancelledCompositionKeepsTheText();
    void paste_data();
    void paste();
    void cutAndPasteNeedAWritableField();

private:
    void type(const QString &text);

    // Owns the field under test; `edit` is a plain pointer to the same object, valid only between
    // init() and cleanup().
    std::unique_ptr<TDKNumEdit> field;
    TDKNumEdit *edit = nullptr;
    // Raised by the sound handler that init() installs. QtTest calls init() before every data row,
    // so a count covers one row only.
    int beeps = 0;
};

void TestDKNumEditTyping::init()
{
    field = std::make_unique<TDKNumEdit>();
    edit = field.get();
    beeps = 0;
    // The handler takes the place of an audible beep and captures this object, which is why
    // cleanup() replaces it again.
    SetMessageBeepSound([this] { ++beeps; });
}

void TestDKNumEditTyping::cleanup()
{
    SetMessageBeepSound({});
    field.reset();
}

// Types `text` key by key; characters beyond ASCII arrive as keys without a key code, as an
// X11 keyboard layout delivers them.
void TestDKNumEditTyping::type(const QString &text)
{
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(edit, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TestDKNumEditTyping::typing_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor"); // -1: the whole text selected
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("beeps");

    QTest::newRow("no range: -123") << 0 << 0 << u"0"_s << -1 << u"-123"_s << u"-123"_s << -123 << 0;
    // With bounds 100..1000 the typed 5 stays as text while Value reads 100, so a number can be
    // typed digit by digit through values below the minimum.
    QTest::newRow("below the range") << 100 << 1000 << u"100"_s << -1 << u"5"_s << u"5"_s << 100 << 0;
    QTest::newRow("above the range") << 100 << 1000 << u"100"_s << -1 << u"5000"_s << u"5000"_s << 1000 << 0;
    // Six of the eight characters are refused (a, blank, b, full stop, c, comma), each with its
    // own beep; 1 and 2 remain.
    QTest::newRow("letters, blank, full stop, comma")
        << 0 << 0 << u"0"_s << -1 << u"1a b.c,2"_s << u"12"_s << 12 << 6;
    QTest::newRow("minus after a digit") << 0 << 0 << u"5"_s << 1 << u"-"_s << u"5"_s << 5 << 1;
    QTest::newRow("minus at the start") << 0 << 0 << u"5"_s << 0 << u"-"_s << u"-5"_s << -5 << 0;
    QTest::newRow("plus at the start") << 0 << 0 << u"5"_s << 0 << u"+"_s << u"+5"_s << 5 << 0;
    // selectAll() leaves the caret at the end, yet the minus is let in: what counts is where the
    // text will go once the selection is replaced. A lone minus is no number, so Value is 0.
    QTest::newRow("minus replaces the selection") << 0 << 0 << u"42"_s << -1 << u"-"_s << u"-"_s << 0 << 0;
    // The filter looks at the position, not at what follows, so a second sign gets in at the
    // start; "--5" does not parse and Value is 0.
    QTest::newRow("minus before a minus") << 0 << 0 << u"-5"_s << 0 << u"-"_s << u"--5"_s << 0 << 0;
    QTest::newRow("full-width digits and kana refused")
        << 0 << 0 << u"7"_s << 1 << u"\uFF11\uFF12\u3042"_s << u"7"_s << 7 << 3;
    QTest::newRow("full-width minus refused at the start")
        << 0 << 0 << u"5"_s << 0 << u"\uFF0D"_s << u"5"_s << 5 << 1;
    QTest::newRow("minus sign after a digit") << 0 << 0 << u"5"_s << 1 << u"\u2212"_s << u"5"_s << 5 << 1;
}

void TestDKNumEditTyping::typing()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(QString, typed);

    // The bounds go in before the text, so the typed text is judged against the row's own range.
    // Equal bounds of 0 and 0 mean no limit, as the -123 row shows.
    edit->setMinValue(min);
    edit->setMaxValue(max);
    edit->setText(initial);
    if (cursor < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(cursor);
    type(typed);

    QTEST(edit->text(), "text");
    QTEST(edit->Value(), "value");
    // QTEST finds the expected number by column name, so `beeps` here is the member and needs no
    // local copy that would hide it.
    QTEST(beeps, "beeps");
}

void TestDKNumEditTyping::refusedCharactersNeverReachOnKeyPress()
{
    QString seen;
    // The handler keeps a reference to the local `seen`, which holds because no key is sent after
    // this function returns and cleanup() destroys the field.
    edit->OnKeyPress = [&seen](QChar &key) {
        seen += key;
        if (key == u'3')
            key = QChar(); // a handler may still drop an allowed character
    };
    edit->selectAll();
    type(u"1x23"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);

    // The 3 is recorded before the handler blanks it, so it appears here but not in the text. The
    // refused x, Return and Enter are absent.
    QCOMPARE(seen, u"123"_s);
    QCOMPARE(edit->text(), u"12"_s);
    // One beep each for x, Return and Enter; the 3 dropped by the handler is silent.
    QCOMPARE(beeps, 3);
}

void TestDKNumEditTyping::editingKeysPassTheFilter()
{
    edit->setText(u"123"_s);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), u"12"_s);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), u"2"_s);

    // Ctrl+X and Ctrl+V as some platforms report them (with the letter) and as X11 does
    // (with the control character); Ctrl+C likewise.
    QApplication::clipboard()->clear();
    // The clipboard was emptied just before, so the 456 found after Ctrl+C can only come from this
    // copy.
    edit->setText(u"456"_s);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"456"_s);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(edit->Value(), 0);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"456"_s);
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_X, u"\x18"_s, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_V, u"\x16"_s, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_V, u"\x16"_s, Qt::ControlModifier);
    // The cut empties the field and leaves the caret at 0; each paste then inserts 456 at the
    // caret, giving 456456.
    QCOMPARE(edit->text(), u"456456"_s);
    QCOMPARE(edit->Value(), 456456);
    QCOMPARE(beeps, 0);
}

void TestDKNumEditTyping::inputMethodText_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor"); // -1: the whole text selected
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("text");
    // Only whether it beeped is checked, not how often, unlike the typed rows.
    QTest::addColumn<bool>("beep");

    QTest::newRow("ASCII digits") << u"7"_s << 1 << u"12"_s << u"712"_s << false;
    QTest::newRow("full-width digits refused") << u"7"_s << 1 << u"\uFF11\uFF12"_s << u"7"_s << true;
    QTest::newRow("a full-width digit refused keeps the selection")
        << u"42"_s << -1 << u"\uFF15"_s << u"42"_s << true;
    QTest::newRow("full-width minus refused") << u"5"_s << 0 << u"\uFF0D"_s << u"5"_s << true;
    QTest::newRow("Japanese word") << u"7"_s << 1 << u"\u6570\u5024"_s << u"7"_s << true;
    QTest::newRow("Japanese word keeps the selection")
        << u"42"_s << -1 << u"\u6570\u5024"_s << u"42"_s << true;
    // Refusal works per character, not per commit: of 1, a, a kana and 2, the digits stay and the
    // field still beeps.
    QTest::newRow("digits among others") << u""_s << 0 << u"1a\u30422"_s << u"12"_s << true;
    QTest::newRow("minus at the start") << u"5"_s << 0 << u"-"_s << u"-5"_s << false;
    QTest::newRow("minus then digits") << u""_s << 0 << u"-12"_s << u"-12"_s << false;
    QTest::newRow("minus after a digit") << u"5"_s << 1 << u"-"_s << u"5"_s << true;
    QTest::newRow("full-width minus and digits refused")
        << u""_s << 0 << u"\uFF0D\uFF15"_s << u""_s << true;
    QTest::newRow("minus sign refused at the start") << u"5"_s << 0 << u"\u2212"_s << u"5"_s << true;
    QTest::newRow("full-width minus after a digit") << u"5"_s << 1 << u"\uFF0D"_s << u"5"_s << true;
    QTest::newRow("carriage return") << u"5"_s << 1 << u"\r"_s << u"5"_s << true;
}

// The composition shows in the field (over the selection, as typing replaces it); what it
// commits passes the filter, and a composition of which nothing is let in gives the replaced
// text and selection back.
void TestDKNumEditTyping::inputMethodText()
{
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(QString, commit);
    QFETCH(QString, text);

    edit->setText(initial);
    if (cursor < 0)
        edit->selectAll();
    else
        edit->setCursorPosition(cursor);

    // The first event only shows the text as a composition; the second, with a commit string, is
    // what offers it to the filter.
    QInputMethodEvent composing(commit, {});
    QApplication::sendEvent(edit, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QApplication::sendEvent(edit, &committed);

    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->Value(), edit->ClampValue(edit->text().toInt()));
    QTEST(beeps > 0, "beep");
    // Both rows that start selected commit nothing acceptable, so the selection must be back; the
    // other rows must end without one.
    QCOMPARE(edit->hasSelectedText(), cursor < 0 && text == initial);
}

void TestDKNumEditTyping::cancelledCompositionKeepsTheText()
{
    edit->setText(u"42"_s);
    edit->selectAll();
    QInputMethodEvent composing(u"\uFF15"_s, {});
    QApplication::sendEvent(edit, &composing);
    // An event with neither composition nor commit text ends the composition. Nothing was offered
    // to the filter, hence no beep.
    QInputMethodEvent cancelled;
    QApplication::sendEvent(edit, &cancelled);

    QCOMPARE(edit->text(), u"42"_s);
    QCOMPARE(edit->selectedText(), u"42"_s);
    QCOMPARE(beeps, 0);
}

void TestDKNumEditTyping::paste_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<int>("value");

    // The whole text must parse: "12abc" gives 0, not 12.
    QTest::newRow("digits then letters") << 0 << 0 << u"12abc"_s << 0;
    // A leading $ marks hexadecimal: 1 * 16 + 15 = 31.
    QTest::newRow("hexadecimal") << 0 << 0 << u"$1F"_s << 31;
    QTest::newRow("leading blank") << 0 << 0 << u" 42"_s << 42;
    QTest::newRow("trailing blank") << 0 << 0 << u"42 "_s << 0;
    // Unparsable text counts as 0, which is then clamped up to the minimum of 100.
    QTest::newRow("no number in a range") << 100 << 1000 << u"abc"_s << 100;
    QTest::newRow("above the range") << 100 << 1000 << u"2000"_s << 1000;
}

void TestDKNumEditTyping::paste()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, pasted);

    edit->setMinValue(min);
    edit->setMaxValue(max);
    // Created after the bounds are set, so it counts the paste alone; replacing the selected text
    // must signal once, not once for removal and once for insertion.
    QSignalSpy changes(edit, &TDKNumEdit::Change);
    QApplication::clipboard()->setText(pasted);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(edit->text(), pasted); // pasted text is not filtered, nor rewritten
    QTEST(edit->Value(), "value");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(beeps, 0);
}

void TestDKNumEditTyping::cutAndPasteNeedAWritableField()
{
    // The clipboard and the field differ on purpose: a paste that got through would change the
    // text to 99, a cut would change the clipboard to 5.
    QApplication::clipboard()->setText(u"99"_s);
    edit->setValue(5);
    edit->setReadOnly(true);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    edit->paste();
    edit->cut();
    QCOMPARE(edit->text(), u"5"_s);

    // Read-only is lifted first, so being disabled is the only thing left to block the calls.
    edit->setReadOnly(false);
    edit->setEnabled(false);
    edit->selectAll();
    edit->paste();
    edit->cut();
    QCOMPARE(edit->text(), u"5"_s);
    QCOMPARE(QApplication::clipboard()->text(), u"99"_s);
    QCOMPARE(beeps, 0);

    // The same calls on a writable field now work, which shows that the earlier pastes failed
    // because of the field's state and not for want of clipboard text.
    edit->setEnabled(true);
    edit->selectAll();
    edit->paste();
    QCOMPARE(edit->Value(), 99);
}

// Supplies main() with the QApplication that widgets and the clipboard need. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDKNumEditTyping)
#include "tst_dknumedit_typing.moc"
