#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

// The numeric field's drag handle: a raised panel with a centred caption. It reports the mouse
// in its own coordinates; while a button is held Qt's implicit grab sends moves and the release
// here even outside it, so positions may be negative or beyond its size. Every button is
// reported alike, and the handle shows no context menu (nor lets its parent show one), so a
// right press is a press like any other. Losing the focus, the activation or the grab while
// the button is held changes nothing: only the release ends the press. One whose release never
// comes (the handle hidden, or a move arriving with no button held) is ended by a MouseUp all
// the same. It never takes the keyboard focus.
class TDragButton : public QFrame
{
    Q_OBJECT

public:
    explicit TDragButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor CaptionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);
    // The caption's font size in points (values below 1 are drawn at 1 point).
    int CaptionPointSize() const { return m_captionPointSize; }
    void setCaptionPointSize(int points);
    QColor Color() const;
    void setColor(const QColor &color);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Reports the end of the press under way, if any, whose release will not arrive.
    void EndLostPress();

    QString m_caption;
    QColor m_captionColor = Qt::black;
    int m_captionPointSize = 0;
    // The buttons pressed here and not yet released, and the last position reported.
    Qt::MouseButtons m_heldButtons;
    QPoint m_lastPos;
};
