#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// A plain text button without chrome (the pages' skip links), drawn in the muted ink.
class OnboardingLinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit OnboardingLinkButton(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeyboardFocusMark m_focusMark{this};
};
