#pragma once

#include <QWidget>

// What the pane shows when no note is open: the mark, how capturing works, and three tips.
class DetailEmptyState : public QWidget
{
    Q_OBJECT

public:
    explicit DetailEmptyState(QWidget *parent = nullptr);
};
