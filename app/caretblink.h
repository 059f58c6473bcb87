#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Lets the text cursor of an editor rest after a spell without input, as GTK's does: after
// `idleMs` without a key, an input-method commit or a click in the editor the cursor stays on
// and stops blinking, and the next key or click starts the blink again. Qt's text controls
// blink for as long as they have the focus, which wakes an idle program several times a
// second.
//
// The blink is stopped through the application's cursor flash time (0: no blink), which Qt's
// text controls follow at once (QStyleHints::cursorFlashTimeChanged), and only while the
// editor has the focus: when the focus leaves it, the flash time is given back, so no other
// field is ever left without its blink.
class CaretBlink : public QObject
{
public:
    static constexpr int DefaultIdleMs = 10 * 1000;

    // Watches `editor` (and the viewport of a scroll area, which gets its clicks); owned by it.
    explicit CaretBlink(QWidget *editor, int idleMs = DefaultIdleMs);
    ~CaretBlink() override;

    // False while the blink rests.
    bool IsBlinking() const { return !m_resting; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Rest();
    void Wake();

    // A child, so that the countdown can be found from outside (the tests read it off the
    // event dispatcher instead of waiting for it).
    QTimer m_idle{this};
    bool m_resting = false;
    // The flash time to give back when the blink wakes.
    int m_flashTime = 0;
};
