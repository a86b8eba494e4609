#pragma once

#include "views/common/ColorPair.h"

#include <QWidget>

// The 32-point symbol tile at the start of a settings row: neutral (orange symbol on the
// neutral tile fill) or tinted (symbol in a colour on that colour at 12 % opacity).
class IconTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 32;

    explicit IconTile(const QString &symbol, QWidget *parent = nullptr);
    IconTile(const QString &symbol, const ColorPair &tint, QWidget *parent = nullptr);

    // Switches to the tinted look in the colour, or back to neutral with an invalid pair.
    void setTint(const ColorPair &tint);
    void setSymbol(const QString &symbol);
    QString symbol() const { return m_symbol; }
    // For the category tiles: other sizes of symbol, frame and corner.
    void setGeometryLook(int side, qreal cornerRadius, qreal symbolPixelSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    ColorPair m_tint;
    int m_side = side;
    qreal m_cornerRadius = 8;
    qreal m_symbolPixelSize = 14;
};
