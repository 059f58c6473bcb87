#pragma once

#include <QAccessibleWidget>

class TDKNumEdit;

// The numeric field as assistive technology sees it: a spin button named by its label (its
// accessible name or its buddy), its value with the field's range, and Increase and Decrease,
// which step as the arrow buttons do. The text it shows is readable and editable as a line
// edit's, so that typing is echoed and the caret can be followed.
class TDKNumEditAccessible : public QAccessibleWidget,
                             public QAccessibleValueInterface,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit TDKNumEditAccessible(TDKNumEdit *field);

    // Registers the interface for every TDKNumEdit; more calls change nothing.
    static void Install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // Value: the field's Value; a field without a range (equal bounds) spans all integers.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // Actions: the widget's own, then Increase and Decrease.
    QStringList actionNames() const override;
    QString localizedActionDescription(const QString &name) const override;
    void doAction(const QString &name) override;

    // Text: the text shown, its selection and caret.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Editable text: through the field's own text, which then sets Value as typing does.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    TDKNumEdit *field() const;
    bool editable() const;
};
