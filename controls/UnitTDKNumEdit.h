#pragma once

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class TDragButton;
class TDKNumEditAccessible;
class TRSpinButton;

// A one-line field for a signed 32-bit integer. It holds `Value` inside MinValue..MaxValue
// (equal bounds mean no range), lets through only characters that can make up such a number,
// steps with the Up and Down keys, and carries at its right edge a drag handle (drag up or
// down to change the value; Shift x10, Alt x100) and a pair of auto-repeating arrow buttons.
//
// The text is QLineEdit's `text`. While the user types, the text may show a number outside the
// range or no number at all; `Value` is always the clamped reading of it, and the text is
// rewritten to `Value` whenever `Value` is written (focus leaving, arrow keys and buttons,
// drag start and end, and setting Value, MinValue or MaxValue).
//
// Events:
//  - Change():   after every real change of the text (typed, pasted, cut or written by the
//                program); Value has already followed the text.
//  - Enter():    the keyboard focus arrived (after the select-all of AutoSelect): moved to
//                the field within its window, or given to it as its window is shown.
//  - Exit():     the keyboard focus left; the text and Value are already normalised.
//                Neither is raised when the focus only goes and comes back with the window's
//                (de)activation or with a popup such as the context menu.
//  - OnKeyPress: called with each typed character that the filter allowed, before it reaches
//                the text; it may replace the character, or set it to QChar() to drop it.
//                A refused character only beeps and never reaches OnKeyPress; full-width
//                digits and minus signs are refused as every other such character is.
//
// Assistive technology sees it as a spin button (numeditaccessible.h); each change of Value,
// typed, stepped, dragged or set, is announced to it.
class TDKNumEdit : public QLineEdit
{
    Q_OBJECT
    // Increase and Decrease press the arrows themselves.
    friend class TDKNumEditAccessible;
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int Increment READ Increment WRITE setIncrement)
    Q_PROPERTY(int IncreStep READ IncreStep WRITE setIncreStep)
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE setButtonWidth)
    Q_PROPERTY(QColor ButtonColor READ ButtonColor WRITE setButtonColor)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE setAutoSelect)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TDKNumEdit(QWidget *parent = nullptr);
    ~TDKNumEdit() override;

    // Writing clamps, then rewrites the text to the decimal form of the stored value.
    int Value() const { return m_value; }
    void setValue(int value);
    // Writing a bound re-clamps Value and rewrites the text.
    int MinValue() const { return m_minValue; }
    void setMinValue(int value);
    int MaxValue() const { return m_maxValue; }
    void setMaxValue(int value);
    // Step of the arrow keys and per drag step; 0 or below is stored as 1.
    int Increment() const { return m_increment; }
    void setIncrement(int value);
    // Pixels of vertical pointer travel per drag step; 0 or below is stored as 1.
    int IncreStep() const { return m_increStep; }
    void setIncreStep(int value);
    // The drag handle's width; writing keeps its right edge and sets its caption size.
    int ButtonWidth() const;
    void setButtonWidth(int width);
    // The drag handle's background.
    QColor ButtonColor() const;
    void setButtonColor(const QColor &color);
    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    using QLineEdit::setAlignment;
    // Select the whole text when the focus arrives other than by a left click (on by default).
    bool AutoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }

    // MinValue..MaxValue applied to `value`; equal bounds leave it unchanged, and the lower
    // bound is tested first (with MinValue above MaxValue, below MinValue gives MinValue and
    // everything else MaxValue).
    int ClampValue(int value) const;
    // Narrows the text area so that it stays clear of the two buttons.
    void UpdateEditRect();
    // The formatting rectangle last set by UpdateEditRect, in client coordinates (inside the
    // field's 2-pixel frame): x, y, width, height.
    QRect EditRect() const { return m_editRect; }

    std::function<void(QChar &Key)> OnKeyPress;

public slots:
    // Cut and paste act only on an enabled, writable field (pasted text is not filtered).
    void cut();
    void paste();

signals:
    void Change();
    void Enter();
    void Exit();

protected:
    // The character filter: digits, control characters but carriage return, and a sign when
    // the selection starts at 0; a disabled field refuses printable characters and backspace.
    virtual bool IsAllowedChar(QChar Key) const;
    virtual void DragHandleMouseDown(QObject *Sender, Qt::MouseButton Button,
                                     Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void DragHandleMouseUp(QObject *Sender, Qt::MouseButton Button,
                                   Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void DragHandleMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void SpinDownClick(QObject *Sender);
    virtual void SpinUpClick(QObject *Sender);

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    TDragButton *DragHandle = nullptr;
    TRSpinButton *SpinButton = nullptr;
    int DragStartX = 0;
    int DragStartY = 0;
    int DragStartValue = 0;
    bool Dragging = false;
    QString DragMark;
    QString IdleMark;
    QColor DragMarkColor;
    QColor IdleMarkColor;
    QImage GlyphLoader;

private:
    void CreateButtons();
    void HandleChange();
    bool Enters(Qt::FocusReason reason) const;
    int TextValue() const;
    int SelStart() const;
    QChar AdmitChar(QChar typed, bool &refused);
    void SpinStep(int step);
    bool PassCharacters(QKeyEvent *event);
    void ShowComposition(const QInputMethodEvent &event);
    void LayoutButtons();
    // Stores `value` as Value, and tells assistive technology when it differs.
    void StoreValue(int value);

    int m_value = 0;
    int m_minValue = 0;
    int m_maxValue = 0;
    int m_increment = 1;
    int m_increStep = 1;
    TAlignment m_alignment = taLeftJustify;
    bool m_autoSelect = true;
    // The left button went down on the field itself and is still down: a focus that arrives
    // now came from a click, which must not select the whole text.
    bool m_leftButtonDown = false;
    // The focus entered the field (Enter was raised) and has not left it within its window.
    bool m_entered = false;
    // The text and selection that an input method's composition replaced while it lasts.
    struct ReplacedText
    {
        QString text;
        int start = 0;
        int length = 0;
    };
    std::optional<ReplacedText> m_beforeComposition;
    QRect m_editRect;
};
