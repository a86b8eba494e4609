/*
 * Measures and paints a category badge: a rounded tint holding the symbol and the elided name. The
 * static sizeFor, widthWithin and paint serve rows that draw badges themselves, and the widget's
 * sizeHint and paintEvent call the same functions, so a standalone badge matches a painted one.
 * The width is two paddings plus the symbol, the gap and the full name.
 */
#include "views/main/CategoryBadge.h"

#include "views/common/ColorPair.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal symbolFontSize = 9;
constexpr qreal nameFontSize = 11;
constexpr int spacing = 4;
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 3;
constexpr qreal cornerRadius = 5;
constexpr qreal fillOpacity = 0.13;

const QFont &nameFont()
{
    // Built once and shared; every measurement and every paint use this same font, so computed
    // widths match what is drawn.
    static const QFont font = ViewFont::font(nameFontSize, ViewFont::Weight::heavy);
    return font;
}

int symbolSide()
{
    return SymbolIcon::pixelSizeForFont(symbolFontSize);
}

} // namespace

CategoryBadge::CategoryBadge(const AnyCategory &category, QWidget *parent)
    : QWidget(parent)
    , m_category(category)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CategoryBadge::setCategory(const AnyCategory &category)
{
    m_category = category;
    // The size hint depends on the name, so the layout must be told that it may have changed,
    // besides repainting.
    updateGeometry();
    update();
}

namespace {

int widthAround(const QString &name)
{
    // Left padding, symbol, gap, name, right padding: a 60-pixel name and a 13-pixel symbol would
    // give 8+13+4+60+8 = 93.
    return horizontalPadding * 2 + symbolSide() + spacing + wholeTextWidth(nameFont(), name);
}

} // namespace

QSize CategoryBadge::sizeFor(const AnyCategory &category)
{
    const int height = verticalPadding * 2 + qMax(symbolSide(), QFontMetrics(nameFont()).height());
    return QSize(widthAround(category.displayName()), height);
}

qreal CategoryBadge::widthWithin(const AnyCategory &category, qreal room)
{
    const qreal narrowest = widthAround(QStringLiteral("\u2026"));
    return qMax(narrowest, qMin(qreal(sizeFor(category).width()), room));
}

void CategoryBadge::paint(QPainter &painter, const QPointF &topLeft, const AnyCategory &category,
                          qreal maximumWidth)
{
    const QRectF box(topLeft, QSizeF(widthWithin(category, maximumWidth), sizeFor(category).height()));
    const ColorPair tint = ColorPair::fixed(category.colorHex());
    const QColor color = tint.color();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(background, tint.color(fillOpacity));
    const qreal x = box.left() + horizontalPadding;
    SymbolIcon::paint(painter, QRectF(x, box.top(), symbolSide(), box.height()), category.sfSymbol(),
                      symbolSide(), color);
    painter.setFont(nameFont());
    painter.setPen(color);
    const QRectF nameBox(x + symbolSide() + spacing, box.top(), 0, box.height());
    // The name's room after the symbol and both paddings; since widthWithin never goes below the
    // ellipsis-only width, this is always wide enough for an ellipsis.
    const qreal nameWidth = box.right() - horizontalPadding - nameBox.left();
    painter.drawText(nameBox.adjusted(0, 0, nameWidth, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elidedToWidth(nameFont(), category.displayName(), nameWidth));
    painter.restore();
}

QSize CategoryBadge::sizeHint() const
{
    return sizeFor(m_category);
}

void CategoryBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_category);
}
