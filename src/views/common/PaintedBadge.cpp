/*
 * Paints a SymbolText (an optional symbol and a text) over an optional rounded fill, and sizes
 * itself to that content plus padding. Setters that change the content's size call
 * updateGeometry() so layouts ask sizeHint() again; setters that change only colours just repaint.
 * Mouse events pass through to what lies beneath it, and it never takes focus.
 */
#include "views/common/PaintedBadge.h"

#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QPainter>
#include <QPainterPath>

PaintedBadge::PaintedBadge(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_content(ViewColors::primaryText)
{
    m_symbolText.font = ViewFont::font(13);
    m_symbolText.text = text;
    setFocusPolicy(Qt::NoFocus);
    // Mouse events go to the widget underneath instead of stopping here.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The text doubles as the accessible name, and setText() keeps the two in step.
    setAccessibleName(text);
}

void PaintedBadge::setText(const QString &text)
{
    // An unchanged text skips the geometry and repaint work.
    if (text == m_symbolText.text)
        return;
    m_symbolText.text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PaintedBadge::setSymbol(const QString &symbolName, qreal fontPixelSize)
{
    m_symbolText.symbol = symbolName;
    m_symbolText.symbolFontSize = fontPixelSize;
    updateGeometry();
    update();
}

void PaintedBadge::setTextFont(const QFont &font)
{
    m_symbolText.font = font;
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

QSize PaintedBadge::sizeHint() const
{
    QSize size = m_symbolText.size().grownBy(m_padding);
    // A positive height replaces the content's height; 0 or less keeps the height of the content
    // plus padding.
    if (m_contentHeight > 0)
        size.setHeight(m_contentHeight);
    return size;
}

QSize PaintedBadge::minimumSizeHint() const
{
    // Equal to the hint, so a layout never squeezes the badge below its content.
    return sizeHint();
}

void PaintedBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Without a valid fill colour only the content is drawn.
    if (m_fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, m_fill.color(m_fillOpacity));
    }
    // The content centred in what the padding leaves.
    const QRectF inside = bounds.marginsRemoved(m_padding.toMarginsF());
    // Centres the content but never starts it before the padded left edge, so content wider than
    // the room keeps its start. With the inside 50 wide at x 8 and content 70 wide: max(8, 33 -
    // 35) = 8.
    const qreal left = qMax(inside.left(), inside.center().x() - m_symbolText.size().width() / 2.0);
    m_symbolText.paint(painter, inside, left, m_content.color(), true);
}
