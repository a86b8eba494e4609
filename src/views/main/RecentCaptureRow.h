#pragma once

#include "model/AnyCategory.h"
#include "views/common/ButtonFrame.h"

class CategoryBadge;
class KitLabel;

// A recent capture on the dashboard: its category badge, its text (two lines at most) and how
// long it was recorded, the whole row taking clicks. Where the text beside the badge and the
// duration would be left too narrow to read, it moves to a line of its own below them, so a
// row never shows its badge and duration without the text. A faint line lies over its
// bottom edge when another row follows.
class RecentCaptureRow : public ButtonFrame
{
    Q_OBJECT

public:
    RecentCaptureRow(const AnyCategory &category, const QString &text, const QString &duration,
                     bool dividerBelow, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dividerBelow;
};
