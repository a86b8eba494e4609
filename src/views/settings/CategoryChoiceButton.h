#pragma once

#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>

// One choice of the new-category form: a colour swatch (a 22-point circle, ringed when
// chosen) or a symbol cell (the symbol on a 32-point tile, in the chosen colour when chosen).
class CategoryChoiceButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { colorSwatch, symbolCell };

    static constexpr int swatchSide = 22;
    // Room round a swatch for the chosen ring, which reaches 1.75 points past the circle, and
    // past it for the focus mark, which would not show on the ring.
    static constexpr int swatchMargin = 3;
    static constexpr int cellSide = 32;

    CategoryChoiceButton(Kind kind, const QString &value, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    // Whether this is the form's current choice, and (symbol cells) the form's colour.
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    void setChosenColorHex(const QString &hex);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSwatch(QPainter &painter);
    void paintCell(QPainter &painter);

    Kind m_kind;
    QString m_value;
    QString m_chosenColorHex;
    bool m_chosen = false;
    KeyboardFocusMark m_focusMark{this};
};
