/*
 * A navigation row drawn entirely by its own paintEvent rather than by a style. The title lives in
 * the button's text(); the symbol, the count flag and the selection state are fields that
 * paintEvent reads each time, and setCount and setSelected schedule a repaint only when the value
 * really changes. Painting goes left to right: tinted background and outline when selected,
 * symbol, title elided into what the count leaves free, right-aligned count, then the keyboard
 * focus mark.
 */
#include "views/main/SidebarRow.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int spacing = 9;
constexpr int symbolFrame = 20;
constexpr qreal cornerRadius = 7;
// The focus mark runs inside the selected row's outline.
constexpr qreal focusInset = 2;
constexpr qreal selectedOutlineOpacity = 0.18;
constexpr qreal selectedCountOpacity = 0.72;

} // namespace

SidebarRow::SidebarRow(const QString &symbol, const QString &title, bool showsCount, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_showsCount(showsCount)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row stretches sideways but keeps a fixed height, so the 200-pixel width of sizeHint is
    // only a starting width.
    setFixedHeight(rowHeight);
}

void SidebarRow::setCount(int count)
{
    // An unchanged count returns early and skips the repaint.
    if (m_count == count)
        return;
    m_count = count;
    update();
}

void SidebarRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize SidebarRow::sizeHint() const
{
    return QSize(200, rowHeight);
}

void SidebarRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_selected) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
        painter.fillPath(shape, ViewColors::selectedFill.color());
        QPainterPath outline;
        // Inset by half a pixel so the one-pixel stroke falls on whole pixels inside the row
        // instead of half outside it.
        outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.strokePath(outline, QPen(ViewColors::brandOrange.color(selectedOutlineOpacity), 1));
    }

    qreal x = horizontalPadding;
    const int side = SymbolIcon::pixelSizeForFont(13);
    SymbolIcon::paint(painter, QRectF(x, 0, symbolFrame, height()), m_symbol, side,
                      m_selected ? ViewColors::brandOrange.color() : ViewColors::secondaryText.color());
    x += symbolFrame + spacing;

    QString countText;
    qreal countWidth = 0;
    const QFont countFont = ViewFont::font(11, ViewFont::Weight::bold);
    if (m_showsCount) {
        countText = QString::number(m_count);
        countWidth = QFontMetricsF(countFont).horizontalAdvance(countText);
    }
    const QFont titleFont =
        ViewFont::font(13, m_selected ? ViewFont::Weight::bold : ViewFont::Weight::semibold);
    // Room for the count and a gap comes off the right: a row 200 wide with a count 14 wide leaves
    // the title from x 39 (10 + 20 + 9) to 200 − 10 − 23 = 167.
    const qreal titleRight = width() - horizontalPadding - (m_showsCount ? countWidth + spacing : 0);
    painter.setFont(titleFont);
    painter.setPen(m_selected ? ViewColors::selectedText.color() : ViewColors::secondaryText.color());
    const QString shown = elidedToWidth(titleFont, text(), titleRight - x);
    painter.drawText(QRectF(x, 0, titleRight - x, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // A name cut short shows whole under the pointer.
    if (const QString tip = shown == text() ? QString() : text(); toolTip() != tip)
        setToolTip(tip);
    if (m_showsCount) {
        painter.setFont(countFont);
        painter.setPen(m_selected ? ViewColors::brandOrange.color(selectedCountOpacity)
                                  : ViewColors::mutedText.color());
        painter.drawText(QRectF(width() - horizontalPadding - countWidth, 0, countWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter, countText);
    }
    // Inset by 2 with the radius cut by 2, so the mark's corners run parallel to the outline's.
    m_focusMark.paint(painter, bounds.adjusted(focusInset, focusInset, -focusInset, -focusInset),
                      cornerRadius - focusInset);
}
