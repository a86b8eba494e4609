#pragma once

#include <QWidget>

// A column of labels that asks for the width of its longest unwrapped line, so a row gives it
// that much when it can, and lets its wrapping labels wrap when the row is narrower.
class WrappingColumn : public QWidget
{
    Q_OBJECT

public:
    explicit WrappingColumn(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
