#pragma once

#include <QObject>

class QScrollArea;
class QWidget;

// Keeps the control with the focus in view in a scroll area of controls. Qt scrolls to a
// control only for a Tab pressed inside the area: the focus that Tab or Shift+Tab brings in
// from a control above or below it, or that the application hands on, could land out of view.
// The area itself is then no stop of Tab: it has no look that could show the focus, and the
// keys that scroll it reach it from any of its controls.
class FocusFollowingScroll : public QObject
{
    Q_OBJECT

public:
    static void install(QScrollArea *area);

private:
    explicit FocusFollowingScroll(QScrollArea *area);
    void follow(QWidget *focused);

    // Held as a plain widget: it is asked each time whether it still is a scroll area.
    QWidget *m_area;
};
