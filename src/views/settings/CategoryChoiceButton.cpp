/*
 * Paints one choice of a category form, either a round colour swatch or a rounded symbol tile, on
 * a button whose size is fixed by its kind. setChosen and setChosenColorHex store their state and
 * repaint. paintEvent picks the swatch or cell painter, then draws the keyboard focus mark over it
 * with a corner radius that matches the shape.
 */
#include "views/settings/CategoryChoiceButton.h"

#include "app/Colors.h"
#include "views/common/SymbolIcon.h"
#include "views/settings/SettingsPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal whiteRingWidth = 2;
constexpr qreal colourRingWidth = 3.5;
constexpr qreal cellRadius = 7;
constexpr qreal cellSymbolSize = 13;
constexpr qreal chosenTileOpacity = 0.12;
} // namespace

CategoryChoiceButton::CategoryChoiceButton(Kind kind, const QString &value, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_value(value)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(value);
    // The size is fixed once here, from the kind given at construction. A swatch is 22 plus 3 on
    // each side, so 28 square, and a cell is 32.
    setFixedSize(sizeHint());
}

void CategoryChoiceButton::setChosen(bool chosen)
{
    m_chosen = chosen;
    update();
}

void CategoryChoiceButton::setChosenColorHex(const QString &hex)
{
    m_chosenColorHex = hex;
    update();
}

QSize CategoryChoiceButton::sizeHint() const
{
    const int side = m_kind == Kind::colorSwatch ? swatchSide + 2 * swatchMargin : cellSide;
    return QSize(side, side);
}

void CategoryChoiceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_kind == Kind::colorSwatch) {
        paintSwatch(painter);
        // Round the swatch and its ring, in the margin around them.
        m_focusMark.paint(painter, QRectF(rect()), width() / 2.0);
    } else {
        paintCell(painter);
        m_focusMark.paint(painter, QRectF(rect()), cellRadius);
    }
}

void CategoryChoiceButton::paintSwatch(QPainter &painter)
{
    // A swatch's value is its hex colour, used for the fill and for the outer ring.
    const QColor colour = colorFromHex(m_value);
    const QRectF circle(swatchMargin, swatchMargin, swatchSide, swatchSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(circle);
    if (!m_chosen)
        return;
    // The coloured ring covers the white one, so the chosen swatch reads as a larger circle.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, whiteRingWidth));
    painter.drawEllipse(circle);
    painter.setPen(QPen(colour, colourRingWidth));
    painter.drawEllipse(circle);
}

void CategoryChoiceButton::paintCell(QPainter &painter)
{
    // A cell shows the form's colour only when it is chosen. Unchosen cells keep the neutral
    // palette whatever hex was set.
    const QColor chosenColour = colorFromHex(m_chosenColorHex);
    QColor tile = SettingsPalette::neutralChipFill.color();
    QColor symbol = SettingsPalette::secondaryText.color();
    if (m_chosen) {
        tile = chosenColour;
        // The tile takes the chosen colour at 12 % alpha, while the symbol takes it at full
        // strength, so the symbol stands out on its own tint.
        tile.setAlphaF(chosenTileOpacity);
        symbol = chosenColour;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cellRadius, cellRadius);
    painter.fillPath(path, tile);
    SymbolIcon::paint(painter, QRectF(rect()), m_value, SymbolIcon::pixelSizeForFont(cellSymbolSize), symbol);
}
