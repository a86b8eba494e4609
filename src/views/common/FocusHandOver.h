#pragma once

#include <QList>
#include <QPointer>

class QWidget;

// Hands the focus on from controls that go to the one that takes their place. A control hidden
// or deleted with the focus hands it to the next control in the window's Tab order, or to none:
// after Space on a button that rebuilds its view, the keyboard's place jumped elsewhere or was
// lost, and the next Tab started again at the window's first control.
class FocusHandOver
{
public:
    // Notes which of `leaving` holds its window's focus, itself or in a control under it, and
    // takes the focus off; made before they are hidden or deleted.
    explicit FocusHandOver(const QList<QWidget *> &leaving);
    explicit FocusHandOver(QWidget *leaving)
        : FocusHandOver(QList<QWidget *>{leaving})
    {
    }

    bool held() const { return m_index >= 0; }
    // Which of `leaving` held the focus, -1 when none did.
    qsizetype index() const { return m_index; }
    // The control that had the focus while it is there; none when the focus was elsewhere.
    QWidget *from() const { return m_from; }

    // Gives `heir` the focus, where one of `leaving` had it.
    void to(QWidget *heir) const;

    // Gives `heir` the focus as Qt hands it on from a control that hides: the focus mark shows
    // where a key pressed the control that went.
    static void give(QWidget *heir);

private:
    qsizetype m_index = -1;
    QPointer<QWidget> m_from;
};
