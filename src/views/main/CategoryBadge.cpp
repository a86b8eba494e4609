#include "views/main/CategoryBadge.h"

#include "views/common/ColorPair.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewFont.h"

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
    updateGeometry();
    update();
}

QSize CategoryBadge::sizeFor(const AnyCategory &category)
{
    const QFontMetrics metrics(nameFont());
    const int width =
        horizontalPadding * 2 + symbolSide() + spacing + metrics.horizontalAdvance(category.displayName());
    const int height = verticalPadding * 2 + qMax(symbolSide(), metrics.height());
    return QSize(width, height);
}

void CategoryBadge::paint(QPainter &painter, const QPointF &topLeft, const AnyCategory &category)
{
    const QSize size = sizeFor(category);
    const QRectF box(topLeft, QSizeF(size));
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
    painter.drawText(QRectF(x + symbolSide() + spacing, box.top(), box.right() - x, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, category.displayName());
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
