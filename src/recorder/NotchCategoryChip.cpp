/*
 * A fixed-size capsule button that paints its category's symbol and a down chevron. Both are drawn
 * in the look's colour on a faint fill of that same colour. The look is fixed at construction;
 * setCategory changes only which symbol is drawn. The two preset looks differ in size, symbol
 * size, chevron weight, spacing, colour and fill opacity.
 */
#include "recorder/NotchCategoryChip.h"

#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QPainter>

NotchCategoryChip::Look NotchCategoryChip::notchLook()
{
    return {QSize(48, 28), 12, 8, recorderstyle::heavy, 5, recorderstyle::brandOrange(), 0.14};
}

NotchCategoryChip::Look NotchCategoryChip::toastLook()
{
    return {QSize(42, 28), 11, 8, recorderstyle::bold, 4, recorderstyle::color(u"2f7f74"), 0.1};
}

NotchCategoryChip::NotchCategoryChip(const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setFixedSize(look.size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void NotchCategoryChip::setCategory(const AnyCategory &category)
{
    m_category = category;
    update();
}

void NotchCategoryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_look.color;
    // The fill is the look's colour at the look's opacity: 0.14 for the notch chip, 0.1 for the
    // toast chip.
    fill.setAlphaF(float(m_look.fillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF box(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    // The symbol and the chevron side by side, centred together.
    const qreal symbolWidth = m_look.symbolSize * 1.2;
    const qreal chevronWidth = m_look.chevronSize * 1.1;
    // For the notch look the pair is 14.4 + 5 + 8.8 = 28.2 wide, so in the 48-wide chip it starts
    // at 24 - 14.1 = 9.9.
    const qreal total = symbolWidth + m_look.spacing + chevronWidth;
    const qreal left = box.center().x() - total / 2;
    const QRectF symbolBox(left, 0, symbolWidth, box.height());
    const QRectF chevronBox(left + symbolWidth + m_look.spacing, 0, chevronWidth, box.height());
    symbolpainter::paint(painter, m_category.sfSymbol(), symbolBox, m_look.symbolSize, recorderstyle::bold,
                         m_look.color);
    symbolpainter::paint(painter, QStringLiteral("chevron.down"), chevronBox, m_look.chevronSize,
                         m_look.chevronWeight, m_look.color);
}
