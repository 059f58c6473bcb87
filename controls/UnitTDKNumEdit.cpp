#include "UnitTDKNumEdit.h"

#include "beep.h"
#include "numeditaccessible.h"
#include "numeditlogic.h"
#include "strtointdef.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace {

Qt::Alignment QtAlignment(TDKNumEdit::TAlignment alignment)
{
    switch (alignment) {
    case TDKNumEdit::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TDKNumEdit::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TDKNumEdit::taCenter:
        break;
    }
    return Qt::AlignHCenter | Qt::AlignVCenter;
}

// Qt also moves the focus when the window is (de)activated or a popup such as the context menu
// opens; the field is left only when the focus moves within its window.
bool MovesWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The characters a key types, as the filter sees them: Enter always types a carriage return;
// Delete is an editing key, not a character (its text is DEL); and a Ctrl or Ctrl+Shift
// shortcut whose text is printable types nothing, since QLineEdit inserts no such text (X11
// reports Ctrl+V as the control character 22, other platforms as "v").
QString TypedText(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (event->key() == Qt::Key_Delete)
        return {};
    const QString text = event->text();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shortcut = modifiers == Qt::ControlModifier
        || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (shortcut && !text.isEmpty() && text[0].unicode() >= 32
        && text[0].category() != QChar::Other_Format)
        return {};
    return text;
}

} // namespace

TDKNumEdit::TDKNumEdit(QWidget *parent) : QLineEdit(parent)
{
    TDKNumEditAccessible::Install();
    // The edit base at its natural height, from which the drag handle takes its width.
    resize(sizeHint());
    // Qt hands the focus of a click to the nearest ancestor that takes click focus, so a click
    // on the handle or the arrows would focus the field; they must leave the focus where it is.
    // The field therefore takes the focus of a click on itself in mousePressEvent.
    setFocusPolicy(Qt::TabFocus);
    CreateButtons();
    setEnabled(true);
    setIncrement(1);
    setIncreStep(1);
    DragMark = QStringLiteral("\u25C6");
    IdleMark = QStringLiteral("\u25C7");
    DragMarkColor = Qt::red;
    IdleMarkColor = Qt::black;
    setAlignment(taRightJustify);
    connect(this, &QLineEdit::textChanged, this, &TDKNumEdit::HandleChange);
    setText(QStringLiteral("0"));
    UpdateEditRect();
}

void TDKNumEdit::setValue(int value)
{
    StoreValue(ClampValue(value));
    setText(QString::number(m_value));
}

void TDKNumEdit::StoreValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    // Only when someone listens: the event would otherwise build the interface for nothing.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_value);
        QAccessible::updateAccessibility(&event);
    }
}

void TDKNumEdit::setMinValue(int value)
{
    m_minValue = value;
    setValue(m_value);
}

void TDKNumEdit::setMaxValue(int value)
{
    m_maxValue = value;
    setValue(m_value);
}

void TDKNumEdit::setIncrement(int value)
{
    m_increment = value > 0 ? value : 1;
}

void TDKNumEdit::setIncreStep(int value)
{
    m_increStep = value > 0 ? value : 1;
}

void TDKNumEdit::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(QtAlignment(alignment));
    UpdateEditRect();
}

int TDKNumEdit::ClampValue(int value) const
{
    return ClampToRange(value, m_minValue, m_maxValue);
}

void TDKNumEdit::cut()
{
    if (isEnabled() && !isReadOnly())
        QLineEdit::cut();
}

void TDKNumEdit::paste()
{
    if (isEnabled() && !isReadOnly())
        QLineEdit::paste();
}

bool TDKNumEdit::IsAllowedChar(QChar Key) const
{
    return IsAllowedNumChar(Key, SelStart(), isEnabled());
}

void TDKNumEdit::HandleChange()
{
    StoreValue(ClampValue(TextValue()));
    emit Change();
}

int TDKNumEdit::TextValue() const
{
    return StrToIntDef(text(), 0);
}

int TDKNumEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TDKNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const int step = event->key() == Qt::Key_Up ? m_increment : -m_increment;
        setValue(WrapAdd(TextValue(), step));
        QLineEdit::keyPressEvent(event);
        // A one-line edit has nowhere to move the caret; the key ends here.
        event->accept();
        return;
    }
    if (!PassCharacters(event))
        QLineEdit::keyPressEvent(event);
}

// One typed or committed character through the filter: refused (a null
// character, and `refused` set), or handed to OnKeyPress, which may replace it or drop it.
QChar TDKNumEdit::AdmitChar(QChar typed, bool &refused)
{
    QChar key = typed;
    if (!IsAllowedChar(key)) {
        refused = true;
        return QChar();
    }
    if (OnKeyPress)
        OnKeyPress(key);
    return key;
}

// Filters the characters that `event` types; false when it types none and is a plain key.
bool TDKNumEdit::PassCharacters(QKeyEvent *event)
{
    const QString typed = TypedText(event);
    if (typed.isEmpty())
        return false;
    bool refused = false;
    bool accepted = true;
    for (const QChar typedKey : typed) {
        const QChar key = AdmitChar(typedKey, refused);
        if (key.isNull())
            continue;
        if (typed.size() == 1 && key == typedKey && typed == event->text()) {
            QLineEdit::keyPressEvent(event);
            accepted = event->isAccepted();
        } else {
            // A character of its own: typed alone, or replaced by OnKeyPress.
            const int code = key == typedKey ? event->key() : int(Qt::Key_unknown);
            QKeyEvent single(QEvent::KeyPress, code, event->modifiers(), QString(key),
                             event->isAutoRepeat());
            QLineEdit::keyPressEvent(&single);
            accepted = single.isAccepted();
        }
    }
    if (refused)
        MessageBeep();
    event->setAccepted(refused || accepted);
    return true;
}

// An input method's committed text passes the same filter as typed keys, character by
// character: the full-width digits a Japanese input method commits are refused as typed ones
// are, with one beep for the commit. The composition is shown at the caret, where it replaces
// the selection as typing would; should none of it be let in when it ends, the text it
// replaced comes back.
void TDKNumEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString preedit = event->preeditString();
    if (!m_beforeComposition && !preedit.isEmpty())
        m_beforeComposition = ReplacedText{text(), SelStart(), selectionLength()};
    if (m_beforeComposition) {
        // The shown composition ends before anything is committed in its place.
        QInputMethodEvent endComposition;
        QLineEdit::inputMethodEvent(&endComposition);
    }
    if (event->replacementLength() > 0) {
        QInputMethodEvent removal;
        removal.setCommitString(QString(), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&removal);
    }
    bool refused = false;
    bool letIn = false;
    for (const QChar committed : event->commitString()) {
        const QChar key = AdmitChar(committed, refused);
        // An editing key arrives as a key, not as committed text.
        if (key.isNull() || key.unicode() < 32)
            continue;
        QInputMethodEvent single;
        single.setCommitString(QString(key));
        QLineEdit::inputMethodEvent(&single);
        letIn = true;
    }
    if (refused)
        MessageBeep();
    if (!preedit.isEmpty()) {
        ShowComposition(*event);
    } else if (m_beforeComposition) {
        const ReplacedText before = *std::exchange(m_beforeComposition, std::nullopt);
        if (!letIn && text() != before.text) {
            setText(before.text);
            setSelection(before.start, before.length);
        }
    }
    event->accept();
}

// The composition at the caret, with the input method's underlines and cursor; selections it
// asks for would move the field's own.
void TDKNumEdit::ShowComposition(const QInputMethodEvent &event)
{
    QList<QInputMethodEvent::Attribute> attributes;
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::TextFormat
            || attribute.type == QInputMethodEvent::Cursor)
            attributes.append(attribute);
    }
    QInputMethodEvent composition(event.preeditString(), attributes);
    QLineEdit::inputMethodEvent(&composition);
}

// The focus arriving is an entry unless it only comes back: from a popup such as the context
// menu, or with the reactivation of a window in which the field already held it. A window that
// is shown gives its first field the focus with its activation, which is an entry.
bool TDKNumEdit::Enters(Qt::FocusReason reason) const
{
    if (reason == Qt::PopupFocusReason)
        return false;
    return reason != Qt::ActiveWindowFocusReason || !m_entered;
}

void TDKNumEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool entering = Enters(reason);
    const bool fromLeftClick = m_leftButtonDown
        || (reason == Qt::MouseFocusReason
            && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    if (entering && m_autoSelect && !fromLeftClick)
        selectAll();
    const bool baseSelectsAll = reason == Qt::TabFocusReason
        || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (!m_autoSelect && baseSelectsAll) {
        // QLineEdit selects everything on Tab by itself; without AutoSelect nothing may.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
    } else {
        QLineEdit::focusInEvent(event);
    }
    if (entering) {
        m_entered = true;
        emit Enter();
    }
}

void TDKNumEdit::focusOutEvent(QFocusEvent *event)
{
    const bool leaving = MovesWithinWindow(event->reason());
    if (leaving)
        setValue(TextValue());
    QLineEdit::focusOutEvent(event);
    if (leaving) {
        m_entered = false;
        emit Exit();
    }
}

void TDKNumEdit::hideEvent(QHideEvent *event)
{
    // The window closing ends the stay: when it is shown again, the focus it gives is an entry.
    m_entered = false;
    QLineEdit::hideEvent(event);
}

void TDKNumEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftButtonDown = true;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QLineEdit::mousePressEvent(event);
}

void TDKNumEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftButtonDown = false;
    QLineEdit::mouseReleaseEvent(event);
}
