#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QPoint>

class QAbstractScrollArea;

// While a drag-select in a text that does not scroll itself runs past the top or the bottom
// of what the scroll area around it shows, scrolls that area towards the pointer, the faster
// the farther past it is, and carries the selection on to the lines that come into view.
class DragSelectScroll : public QObject
{
public:
    // Follows the mouse on the text's viewport; lives as long as the text.
    explicit DragSelectScroll(QAbstractScrollArea *text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QAbstractScrollArea *surroundingArea() const;
    // How far the pointer is above (negative) or below (positive) what the area shows.
    int distancePast(const QAbstractScrollArea &area) const;
    void follow();

    QAbstractScrollArea *m_text;
    QBasicTimer m_timer;
    QPoint m_pointer; // on the screen
    Qt::KeyboardModifiers m_modifiers;
    bool m_selecting = false;
};
