#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// A plain button whose label is whatever layout of widgets its owner puts in it: the whole
// rectangle takes clicks (labels inside pass their clicks on), nothing is drawn of its own.
class ButtonFrame : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ButtonFrame(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeyboardFocusMark m_focusMark{this};
};
