/*
 * Paints a rounded square tile with a symbol on it, using a size, corner and symbol size that
 * setGeometryLook can change after construction. Every setter stores its value and repaints.
 * paintEvent chooses tinted or neutral colours according to whether the tint pair is valid.
 */
#include "views/settings/IconTile.h"

#include "views/common/SymbolIcon.h"
#include "views/settings/SettingsPalette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal tintedTileOpacity = 0.12;
}

IconTile::IconTile(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setFixedSize(m_side, m_side);
}

IconTile::IconTile(const QString &symbol, const ColorPair &tint, QWidget *parent)
    : IconTile(symbol, parent)
{
    // The delegating constructor already sets the symbol and fixed size; only the tint is added
    // here.
    m_tint = tint;
}

void IconTile::setTint(const ColorPair &tint)
{
    m_tint = tint;
    update();
}

void IconTile::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconTile::setGeometryLook(int side, qreal cornerRadius, qreal symbolPixelSize)
{
    m_side = side;
    m_cornerRadius = cornerRadius;
    m_symbolPixelSize = symbolPixelSize;
    // The fixed size must follow m_side, since sizeHint alone would not stop a layout from
    // stretching the tile.
    setFixedSize(side, side);
    update();
}

QSize IconTile::sizeHint() const
{
    return QSize(m_side, m_side);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool tinted = m_tint.isValid();
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(tile,
                     tinted ? m_tint.color(tintedTileOpacity) : SettingsPalette::neutralTileFill.color());
    const QColor symbolColor = tinted ? m_tint.color() : SettingsPalette::brandOrange.color();
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, SymbolIcon::pixelSizeForFont(m_symbolPixelSize),
                      symbolColor);
}
