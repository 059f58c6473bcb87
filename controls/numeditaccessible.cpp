/*
 * Exposes the numeric field to assistive technology through Qt's accessibility classes. Install
 * registers a factory, the factory wraps a field when Qt asks for one, and interface_cast hands
 * out the value, text and editable-text sides of that single object. No state is kept here: value,
 * text, selection and caret are read from the widget at the time of the call. Text edits all end
 * in replaceText, a set value goes through the field's setValue, and the step actions click the
 * arrow buttons, so the field's own handling runs in each case.
 */
#include "numeditaccessible.h"

#include "UnitTDKNumEdit.h"
#include "rspinbutton.h"

#include <QAccessible>

#include <limits>

namespace {

QAccessibleInterface *NumEditFactory(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name first and then with those of its base classes, so a
    // subclass of the field gets here too. The match is what makes the static cast valid.
    if (className == QLatin1String(TDKNumEdit::staticMetaObject.className()))
        return new TDKNumEditAccessible(static_cast<TDKNumEdit *>(object));
    // Null means that this factory does not serve the class, and Qt goes on looking.
    return nullptr;
}

} // namespace

TDKNumEditAccessible::TDKNumEditAccessible(TDKNumEdit *field)
    : QAccessibleWidget(field, QAccessible::SpinBox)
{
}

void TDKNumEditAccessible::Install()
{
    QAccessible::installFactory(NumEditFactory);
}

TDKNumEdit *TDKNumEditAccessible::field() const
{
    // The constructor accepts nothing but a TDKNumEdit, so the downcast holds.
    return static_cast<TDKNumEdit *>(widget());
}

bool TDKNumEditAccessible::editable() const
{
    // Guards setCurrentValue and replaceText; doAction deliberately does not ask it.
    return field()->isEnabled() && !field()->isReadOnly();
}

void *TDKNumEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Each interface base lies at its own address inside this object, and the caller casts the
    // void pointer straight back to the interface type. The cast to that type must therefore come
    // before the conversion to void; a plain "this" would point at the wrong base. The action
    // interface comes from the default branch.
    switch (type) {
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface *>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface *>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QString TDKNumEditAccessible::text(QAccessible::Text t) const
{
    // The text as it is shown, while currentValue reports the field's Value.
    if (t == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::State TDKNumEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Only read-only counts here; that a field is disabled is already in the base class's state.
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    return state;
}

QVariant TDKNumEditAccessible::currentValue() const
{
    return field()->Value();
}

void TDKNumEditAccessible::setCurrentValue(const QVariant &value)
{
    // A request to a disabled or read-only field is dropped without a signal to the caller. A
    // variant that does not convert to a number arrives as 0.
    if (editable())
        field()->setValue(value.toInt());
}

QVariant TDKNumEditAccessible::maximumValue() const
{
    const TDKNumEdit *f = field();
    // With bounds 0 and 100 this gives 100; with 0 and 0 it gives 2147483647. The test must stay
    // the same as in minimumValue and ClampToRange, where equal bounds also mean no limit.
    return f->MinValue() == f->MaxValue() ? std::numeric_limits<int>::max() : f->MaxValue();
}

QVariant TDKNumEditAccessible::minimumValue() const
{
    const TDKNumEdit *f = field();
    return f->MinValue() == f->MaxValue() ? std::numeric_limits<int>::min() : f->MinValue();
}

QVariant TDKNumEditAccessible::minimumStepSize() const
{
    // What Increase and Decrease step by, as the arrow buttons do.
    return 1;
}

QStringList TDKNumEditAccessible::actionNames() const
{
    return QAccessibleWidget::actionNames()
        << QAccessibleActionInterface::increaseAction()
        << QAccessibleActionInterface::decreaseAction();
}

QString TDKNumEditAccessible::localizedActionDescription(const QString &name) const
{
    // The 1 in both texts is the step of SpinUpClick and SpinDownClick, which minimumStepSize
    // reports as well; they have to change together.
    if (name == QAccessibleActionInterface::increaseAction())
        return QStringLiteral("値を 1 増やす");
    if (name == QAccessibleActionInterface::decreaseAction())
        return QStringLiteral("値を 1 減らす");
    return QAccessibleWidget::localizedActionDescription(name);
}

void TDKNumEditAccessible::doAction(const QString &name)
{
    // A click of the arrow itself: the same step, the same Change, whatever the field's state
    // (the arrows step a read-only field too).
    if (name == QAccessibleActionInterface::increaseAction())
        field()->SpinButton->UpButton()->click();
    else if (name == QAccessibleActionInterface::decreaseAction())
        field()->SpinButton->DownButton()->click();
    else
        QAccessibleWidget::doAction(name);
}

void TDKNumEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // A line edit has one selection at most, so index 0 is the only valid one; otherwise the empty
    // range 0, 0 set above stands.
    if (selectionIndex != 0 || !field()->hasSelectedText())
        return;
    *startOffset = field()->selectionStart();
    *endOffset = field()->selectionEnd();
}

int TDKNumEditAccessible::selectionCount() const
{
    return field()->hasSelectedText() ? 1 : 0;
}

void TDKNumEditAccessible::addSelection(int startOffset, int endOffset)
{
    // With room for a single selection, adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void TDKNumEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        field()->deselect();
}

void TDKNumEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The interface passes an end offset but QLineEdit wants a length: 2 to 5 becomes start 2,
    // length 3.
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int TDKNumEditAccessible::cursorPosition() const
{
    return field()->cursorPosition();
}

void TDKNumEditAccessible::setCursorPosition(int position)
{
    field()->setCursorPosition(position);
}

QString TDKNumEditAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = field()->text();
    // An end beyond the text is allowed and cut by mid: 1 to 9 of "123" gives "23". replaceText
    // refuses such a range.
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size())
        return {};
    return shown.mid(startOffset, endOffset - startOffset);
}

int TDKNumEditAccessible::characterCount() const
{
    return int(field()->text().size());
}

QRect TDKNumEditAccessible::characterRect(int offset) const
{
    // The caret's box at the offset, measured without moving the field's own caret: the
    // text before it in the field's font, from where the text starts.
    const TDKNumEdit *f = field();
    const QFontMetrics metrics = f->fontMetrics();
    const QString shown = f->text();
    // The position after the last character has no character, hence an empty rectangle.
    if (offset < 0 || offset >= shown.size())
        return {};
    const QRect caret = f->cursorRect();
    const int caretX = metrics.horizontalAdvance(shown.left(f->cursorPosition()));
    // The caret's centre less the width of the text before it is where the text starts. With the
    // centre at 40 and 16 pixels of text before the caret, offset 0 lies at 24.
    const int x = caret.center().x() - caretX + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(x, caret.top(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
    return QRect(f->mapToGlobal(local.topLeft()), local.size());
}

int TDKNumEditAccessible::offsetAtPoint(const QPoint &point) const
{
    // The result is a caret position, so it may equal characterCount.
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void TDKNumEditAccessible::scrollToSubstring(int, int)
{
    // A number always fits the field's text area.
}

QString TDKNumEditAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void TDKNumEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TDKNumEditAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void TDKNumEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (!editable())
        return;
    QString shown = field()->text();
    if (startOffset < 0 || endOffset < startOffset || endOffset > shown.size())
        return;
    // The edit is made on a copy and set in one go: replacing 1 to 3 of "1250" with "9" gives
    // "190", with the caret then put at 2, after the new text.
    shown.replace(startOffset, endOffset - startOffset, text);
    field()->setText(shown);
    field()->setCursorPosition(startOffset + int(text.size()));
}
