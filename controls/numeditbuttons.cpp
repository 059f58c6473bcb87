// The numeric field's drag handle and arrow pair: creation, layout, the text area kept clear
// of them, and what the field does on their events.
#include "UnitTDKNumEdit.h"

#include "dragbutton.h"
#include "numeditlogic.h"
#include "rspinbutton.h"
#include "strtointdef.h"

#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// Positions of the children are in the client area, inside the field's 3-D frame; with the
// platform's new-style controls the layout takes that frame, 2 pixels a side, off the size.
constexpr int ClientEdge = 2;
constexpr int NewStyleFrame = 2 * ClientEdge;

} // namespace

void TDKNumEdit::CreateButtons()
{
    DragHandle = new TDragButton(this);
    DragHandle->resize(height() - 8, height());
    DragHandle->setVisible(true);
    DragHandle->setCaption(QStringLiteral("\u25C7"));
    DragHandle->setCaptionColor(Qt::black);
    DragHandle->setCaptionPointSize(HandleCaptionPointSize(DragHandle->width()));
    connect(DragHandle, &TDragButton::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                DragHandleMouseDown(DragHandle, button, shift, x, y);
            });
    connect(DragHandle, &TDragButton::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                DragHandleMouseUp(DragHandle, button, shift, x, y);
            });
    connect(DragHandle, &TDragButton::MouseMove, this,
            [this](Qt::KeyboardModifiers shift, int x, int y) {
                DragHandleMouseMove(DragHandle, shift, x, y);
            });

    SpinButton = new TRSpinButton(this);
    SpinButton->resize(10, height()); // raised to the pair's minimum width
    SpinButton->setVisible(true);
    connect(SpinButton, &TRSpinButton::DownClick, this, [this] { SpinDownClick(SpinButton); });
    connect(SpinButton, &TRSpinButton::UpClick, this, [this] { SpinUpClick(SpinButton); });

    GlyphLoader.load(QStringLiteral(":/CU_UP"), "BMP");
    SpinButton->setUpGlyph(GlyphLoader);
    GlyphLoader.load(QStringLiteral(":/CU_DN"), "BMP");
    SpinButton->setDownGlyph(GlyphLoader);
}

TDKNumEdit::~TDKNumEdit()
{
    // The children go with the base; cut them off first so that nothing of theirs reaches
    // this half-destroyed field.
    DragHandle->disconnect(this);
    SpinButton->disconnect(this);
    DragHandle = nullptr;
    SpinButton = nullptr;
    disconnect(this, &QLineEdit::textChanged, this, &TDKNumEdit::HandleChange);
}

int TDKNumEdit::ButtonWidth() const
{
    return DragHandle->width();
}

void TDKNumEdit::setButtonWidth(int width)
{
    // The right edge stays; the rest of the layout waits for the next resize.
    const QRect bounds = DragHandle->geometry();
    DragHandle->setGeometry(bounds.x() + bounds.width() - width, bounds.y(), width,
                            bounds.height());
    DragHandle->setCaptionPointSize(HandleCaptionPointSize(width));
}

QColor TDKNumEdit::ButtonColor() const
{
    return DragHandle->Color();
}

void TDKNumEdit::setButtonColor(const QColor &color)
{
    DragHandle->setColor(color);
}

void TDKNumEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    LayoutButtons();
    UpdateEditRect();
}

// The handle, then the arrow pair flush with the client area's right edge, both as high as it.
void TDKNumEdit::LayoutButtons()
{
    if (!DragHandle || !SpinButton)
        return;
    const int edge = hasFrame() ? ClientEdge : 0;
    const int handleWidth = DragHandle->width();
    const int spinWidth = SpinButton->width();
    const int childHeight = height() - NewStyleFrame;
    DragHandle->setGeometry(edge + width() - handleWidth - spinWidth - NewStyleFrame, edge,
                            handleWidth, childHeight);
    SpinButton->setGeometry(edge + width() - spinWidth - NewStyleFrame, edge, spinWidth,
                            childHeight);
}

void TDKNumEdit::UpdateEditRect()
{
    if (!DragHandle || !SpinButton)
        return;
    const int edge = hasFrame() ? ClientEdge : 0;
    const int clientWidth = width() - 2 * edge;
    const int clientHeight = height() - 2 * edge;
    m_editRect = QRect(0, 0, clientWidth - DragHandle->width() - SpinButton->width() - 2,
                       clientHeight + 1);

    // QLineEdit lays its text out in the style's contents rectangle less the text margins:
    // choose the margins that bring its sides onto the edit rectangle's.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int editLeft = edge + m_editRect.x();
    const int editRight = editLeft + m_editRect.width();
    const QMargins margins(std::max(0, editLeft - contents.left()), 0,
                           std::max(0, contents.x() + contents.width() - editRight), 0);
    if (margins != textMargins())
        setTextMargins(margins);
}

void TDKNumEdit::DragHandleMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                     int Y)
{
    if (isReadOnly() || !isEnabled())
        return;
    setValue(TextValue());
    DragStartValue = m_value;
    DragStartX = X;
    DragStartY = Y;
    DragHandle->setCaption(DragMark);
    DragHandle->setCaptionColor(DragMarkColor);
    Dragging = true;
}

void TDKNumEdit::DragHandleMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    setValue(TextValue());
    DragHandle->setCaption(IdleMark);
    DragHandle->setCaptionColor(IdleMarkColor);
    Dragging = false;
}

void TDKNumEdit::DragHandleMouseMove(QObject *, Qt::KeyboardModifiers Shift, int, int Y)
{
    if (isReadOnly() || !isEnabled() || !Dragging)
        return;
    const int multiplier = DragMultiplier(Shift.testFlag(Qt::ShiftModifier),
                                          Shift.testFlag(Qt::AltModifier));
    const int value = DragValue(DragStartValue, DragStartY, Y, m_increStep, m_increment,
                                multiplier);
    setText(QString::number(ClampValue(value)));
}

// One step of an arrow: the text is written first (a Change with the new text), then read
// back as Value.
void TDKNumEdit::SpinStep(int step)
{
    setText(QString::number(ClampValue(WrapAdd(m_value, step))));
    setValue(TextValue());
}

void TDKNumEdit::SpinDownClick(QObject *)
{
    SpinStep(-1);
}

void TDKNumEdit::SpinUpClick(QObject *)
{
    SpinStep(1);
}
