#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

class QTextLayout;
class QVariantAnimation;

// One line of the tasks box: a circle that a click ticks and the line beside it, struck
// through once ticked. The tick is never stored. The line wraps at its words, and inside a
// word too long for a line of its own (a link), so all of it shows within the row.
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

private:
    int textLeft() const;
    int firstLineOffset() const;
    // Lays the line out in lines as wide as the text's room in a row of `width`; returns the
    // height of the lines.
    qreal layOut(QTextLayout &layout, int width) const;

    bool m_checked = false;
    qreal m_shownChecked = 0; // follows m_checked over a short animation
    QVariantAnimation *m_animation = nullptr;
    KeyboardFocusMark m_focusMark{this};
};
