#pragma once

#include "views/common/KitLabel.h"

#include <QStringList>

// A one-line label with its text in several forms, from the longest to the shortest: it shows
// the longest form that fits its width whole, so a narrow place shortens the text where it
// chooses rather than cutting its end. The whole text is then the tooltip. It asks for room for
// its shortest form at least, which it shows whole.
class FittingTextLabel : public KitLabel
{
    Q_OBJECT

public:
    FittingTextLabel(const QFont &font, const ColorPair &color, QWidget *parent = nullptr);

    void setForms(const QStringList &forms);
    QString fullText() const { return m_forms.value(0); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFittingForm();

    QStringList m_forms;
};
