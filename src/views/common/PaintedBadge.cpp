#include "views/common/PaintedBadge.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Between the symbol and the text.
constexpr int symbolSpacing = 6;

} // namespace

PaintedBadge::PaintedBadge(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(ViewFont::font(13))
    , m_content(ViewColors::primaryText)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void PaintedBadge::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PaintedBadge::setSymbol(const QString &symbolName, qreal fontPixelSize)
{
    m_symbol = symbolName;
    m_symbolFontSize = fontPixelSize;
    updateGeometry();
    update();
}

void PaintedBadge::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void PaintedBadge::setContentColor(const ColorPair &color)
{
    m_content = color;
    update();
}

void PaintedBadge::setFill(const ColorPair &color, qreal opacity, qreal cornerRadius)
{
    m_fill = color;
    m_fillOpacity = opacity;
    m_cornerRadius = cornerRadius;
    update();
}

void PaintedBadge::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
}

void PaintedBadge::setContentHeight(int height)
{
    m_contentHeight = height;
    updateGeometry();
}

int PaintedBadge::symbolSide() const
{
    return m_symbol.isEmpty() ? 0 : SymbolIcon::pixelSizeForFont(m_symbolFontSize);
}

QSize PaintedBadge::sizeHint() const
{
    const int gap = !m_symbol.isEmpty() && !m_text.isEmpty() ? symbolSpacing : 0;
    const int textWidth = m_text.isEmpty() ? 0 : wholeTextWidth(m_font, m_text);
    QSize size(symbolSide() + gap + textWidth, qMax(symbolSide(), QFontMetrics(m_font).height()));
    size = size.grownBy(m_padding);
    if (m_contentHeight > 0)
        size.setHeight(m_contentHeight);
    return size;
}

QSize PaintedBadge::minimumSizeHint() const
{
    return sizeHint();
}

void PaintedBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, m_fill.color(m_fillOpacity));
    }
    // The content centred in what the padding leaves.
    const QRectF inside = bounds.marginsRemoved(m_padding.toMarginsF());
    const QSize content = sizeHint().shrunkBy(m_padding);
    qreal x = qMax(inside.left(), inside.center().x() - content.width() / 2.0);
    const QColor color = m_content.color();
    if (!m_symbol.isEmpty()) {
        const int side = symbolSide();
        SymbolIcon::paint(painter, QRectF(x, inside.center().y() - side / 2.0, side, side), m_symbol, side,
                          color);
        x += side + (m_text.isEmpty() ? 0 : symbolSpacing);
    }
    if (!m_text.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(color);
        const QRectF room(x, inside.top(), inside.right() - x, inside.height());
        painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         elidedToWidth(m_font, m_text, room.width()));
    }
}
