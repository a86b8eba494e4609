#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

class QVariantAnimation;

// One line of the tasks box: a circle that a click ticks and the line beside it, struck
// through once ticked. The tick is never stored.
class TaskCheckRow : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TaskCheckRow(const QString &text, QWidget *parent = nullptr);

    bool isChecked() const { return m_checked; }
    void toggle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QRect textRect(int width) const;

    bool m_checked = false;
    qreal m_shownChecked = 0; // follows m_checked over a short animation
    QVariantAnimation *m_animation = nullptr;
    KeyboardFocusMark m_focusMark;
};
