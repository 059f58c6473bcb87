#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QImage>
#include <QPixmap>
#include <QWidget>

// One arrow of the pair: a raised button showing a glyph. It clicks on a release over it, as
// any button does, and repeats while the left button is held on it: the repeat schedule runs
// from the press (the first tick RepeatDelay after it, then every RepeatInterval), and a tick
// clicks only while the pointer is over the button. Qt's own auto-repeat starts its delay
// afresh when the pointer comes back onto the button, which would drop repeats.
class TArrowButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TArrowButton(QWidget *parent = nullptr);

    QPixmap Glyph() const { return m_glyph; }
    // A copy of `bitmap`, its bottom-left pixel's colour drawn transparent.
    void setGlyph(const QImage &bitmap);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void StopRepeating();
    // Ends a held press whose release will not arrive here: no repeats, and the button up.
    void EndLostPress();

    QPixmap m_glyph;
    QBasicTimer m_repeatTimer;
    bool m_pastFirstRepeat = false;
};

// The arrow pair of the numeric field: two stacked buttons. A click is raised when a button is
// released with the pointer over it, and repeatedly while the left button is held on it with
// the pointer over it: 400 ms after the press, then every 100 ms (see TArrowButton). It is at least 15 pixels
// wide and never takes the keyboard focus.
class TRSpinButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 15;
    static constexpr int RepeatDelay = 400;
    static constexpr int RepeatInterval = 100;

    explicit TRSpinButton(QWidget *parent = nullptr);

    void setUpGlyph(const QImage &bitmap) { m_up->setGlyph(bitmap); }
    void setDownGlyph(const QImage &bitmap) { m_down->setGlyph(bitmap); }
    TArrowButton *UpButton() const { return m_up; }
    TArrowButton *DownButton() const { return m_down; }

signals:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TArrowButton *m_up;
    TArrowButton *m_down;
};
