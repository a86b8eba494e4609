/*
 * Draws a clickable button entirely in paintEvent: an optional shape, filled and outlined, then
 * the symbol-and-text content from symbolText(), then the keyboard focus mark. Each setter stores
 * one look property and calls updateGeometry() when the size changes or update() when only the
 * look changes. sizeHint() and minimumSizeHint() measure the same SymbolText that paintEvent
 * draws. With eliding on, the minimum width shrinks the text to an ellipsis, and resizeEvent()
 * puts the full text in the tooltip whenever the width cuts it.
 */
#include "views/common/PaintedButton.h"

#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// From this opacity on an orange fill hides the mark's own orange.
constexpr qreal hidingFillOpacity = 0.5;
// How far inside a fill the mark drawn on it runs.
constexpr qreal markInsetOnFill = 2.5;
} // namespace

PaintedButton::PaintedButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_font(ViewFont::font(13))
    , m_content(ViewColors::primaryText)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Only Tab moves the focus here; a mouse click does not.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaintedButton::setSymbol(const QString &symbolName)
{
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void PaintedButton::setSymbolPixelSize(qreal fontPixelSize)
{
    m_symbolFontSize = fontPixelSize;
    updateGeometry();
    update();
}

void PaintedButton::setTextFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void PaintedButton::setContentColor(const ColorPair &color)
{
    m_content = color;
    update();
}

void PaintedButton::setFill(const ColorPair &color, qreal opacity)
{
    m_fill = color;
    m_fillOpacity = opacity;
    update();
}

void PaintedButton::setOutline(const ColorPair &color, qreal opacity, qreal width)
{
    m_outline = color;
    m_outlineOpacity = opacity;
    m_outlineWidth = width;
    update();
}

void PaintedButton::setShape(Shape shape, qreal cornerRadius)
{
    m_shape = shape;
    m_cornerRadius = cornerRadius;
    update();
}

void PaintedButton::setPadding(const QMargins &padding)
{
    m_padding = padding;
    updateGeometry();
}

void PaintedButton::setSpacing(int spacing)
{
    m_spacing = spacing;
    updateGeometry();
}

void PaintedButton::setContentAlignment(ContentAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void PaintedButton::setDisabledOpacity(qreal opacity)
{
    m_disabledOpacity = opacity;
    update();
}

void PaintedButton::setContentHeight(int height)
{
    m_contentHeight = height;
    updateGeometry();
}

void PaintedButton::setElidesText(bool elides)
{
    m_elidesText = elides;
    // Maximum lets a layout shrink the button below its hint, down to minimumSizeHint(); Fixed
    // keeps it at its hint.
    setSizePolicy(elides ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

SymbolText PaintedButton::symbolText() const
{
    // Built from the current fields on each call, so sizing and painting always measure the same
    // content.
    return {.symbol = m_symbol,
            .symbolFontSize = m_symbolFontSize,
            .font = m_font,
            .spacing = m_spacing,
            .text = text()};
}

QSize PaintedButton::sizeHint() const
{
    QSize size = symbolText().size().grownBy(m_padding);
    if (m_contentHeight > 0)
        size.setHeight(m_contentHeight);
    return size;
}

QSize PaintedButton::minimumSizeHint() const
{
    QSize size = sizeHint();
    // Only the text's width is swapped for an ellipsis's width; padding, symbol and spacing stay.
    // A hint of 120 with a text 80 wide and an ellipsis 10 wide gives a minimum of 50. An empty
    // text keeps the full hint.
    if (m_elidesText && !text().isEmpty())
        size.setWidth(size.width() - wholeTextWidth(m_font, text()) +
                      wholeTextWidth(m_font, QStringLiteral("\u2026")));
    return size;
}

// The text as it fits the given width of text, by the measure its size hint is made by.
QString PaintedButton::shownText(qreal width) const
{
    // Without eliding, the whole text is returned whatever the width.
    if (!m_elidesText)
        return text();
    return elidedToWidth(m_font, text(), width);
}

void PaintedButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (!m_elidesText)
        return;
    // The room for text is the width minus everything in the hint that is not text. A 100-wide
    // button whose hint is 120 with a text 80 wide leaves 60 for the text.
    const int textRoom = width() - (sizeHint().width() - wholeTextWidth(m_font, text()));
    // The tooltip holds the whole text only while the text is cut, and it is cleared once the text
    // fits again.
    setToolTip(shownText(textRoom) == text() ? QString() : text());
}

void PaintedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The whole painting, focus mark included, is dimmed while the button is disabled.
    if (!isEnabled())
        painter.setOpacity(m_disabledOpacity);

    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    // A capsule's radius is half its height, so its ends are semicircles. Shape::none leaves the
    // path empty, and then nothing is filled or outlined.
    if (m_shape == Shape::capsule) {
        const qreal radius = bounds.height() / 2;
        shape.addRoundedRect(bounds, radius, radius);
    } else if (m_shape == Shape::roundedRect) {
        shape.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    }
    if (!shape.isEmpty() && m_fill.isValid())
        painter.fillPath(shape, m_fill.color(m_fillOpacity));
    if (!shape.isEmpty() && m_outline.isValid()) {
        // A stroke is centred on its path, so the path is inset by half the pen width to keep the
        // whole line inside the widget. A capsule takes its radius again from the smaller rect so
        // its ends stay round.
        const qreal inset = m_outlineWidth / 2;
        QPainterPath outline;
        const QRectF inner = bounds.adjusted(inset, inset, -inset, -inset);
        const qreal radius = m_shape == Shape::capsule ? inner.height() / 2 : m_cornerRadius;
        outline.addRoundedRect(inner, radius, radius);
        painter.strokePath(outline, QPen(m_outline.color(m_outlineOpacity), m_outlineWidth));
    }

    const QRectF inside = bounds.marginsRemoved(m_padding.toMarginsF());
    const SymbolText content = symbolText();
    // Centred content starts at the middle minus half its width; leading content starts at the
    // padded left edge.
    qreal x = m_alignment == ContentAlignment::centred ? inside.center().x() - content.size().width() / 2.0
                                                       : inside.left();
    if (m_elidesText)
        x = qMax(x, inside.left()); // narrower than its text: the text gives way, not the start
    content.paint(painter, inside, x, m_content.color(), m_elidesText);
    // On an orange fill at half opacity or more, the focus mark is drawn in the content colour
    // just inside the fill. Otherwise the mark paints with its own defaults over the whole bounds.
    if (!shape.isEmpty() && m_fill == ViewColors::brandOrange && m_fillOpacity >= hidingFillOpacity) {
        // The mark's orange would vanish on it: the mark takes the content's colour, which the
        // fill already shows up, just inside the fill's edge.
        const QRectF marked =
            bounds.adjusted(markInsetOnFill, markInsetOnFill, -markInsetOnFill, -markInsetOnFill);
        const qreal radius =
            m_shape == Shape::capsule ? marked.height() / 2 : qMax(0.0, m_cornerRadius - markInsetOnFill);
        m_focusMark.paint(painter, marked, radius, m_content.color());
    } else {
        m_focusMark.paint(painter, bounds);
    }
}
