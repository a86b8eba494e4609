/*
 * Draws a capsule-shaped chip showing the capture context's symbol and the source application's
 * name, both in one translucent foreground colour over a fainter fill. The size hint grows with
 * the name's width up to a 90-pixel cap. The minimum hint of 40 pixels lets layouts squeeze the
 * chip. Painting elides the name to whatever width the chip ends up with.
 */
#include "recorder/ContextChip.h"

#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal symbolSize = 9;
constexpr qreal nameSize = 10;
constexpr qreal spacing = 4;
constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 3;
constexpr int chipMaximumWidth = 90;
constexpr int chipMinimumWidth = 40;

QFont nameFont()
{
    return recorderstyle::font(nameSize, recorderstyle::heavy);
}

qreal symbolWidth()
{
    // The symbol column is a little wider than the glyph's point size: 9 * 1.2 = 10.8.
    return symbolSize * 1.2;
}

} // namespace

ContextChip::ContextChip(CaptureContext context, const QString &appName, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_appName(appName)
{
    setObjectName(QStringLiteral("contextChip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Caps how far a layout can widen the chip, however long the application name is.
    setMaximumWidth(chipMaximumWidth);
}

QString ContextChip::symbolFor(CaptureContext context)
{
    switch (context) {
    case CaptureContext::code:
        return QStringLiteral("terminal");
    case CaptureContext::colleague:
        return QStringLiteral("bubble.left.and.bubble.right");
    case CaptureContext::email:
        return QStringLiteral("envelope");
    case CaptureContext::browser:
        return QStringLiteral("safari");
    case CaptureContext::writing:
        return QStringLiteral("doc.text");
    // general has no symbol and returns an empty string, but the symbol column is still reserved
    // in both sizing and painting.
    case CaptureContext::general:
        break;
    }
    return {};
}

QSize ContextChip::sizeHint() const
{
    const QFontMetricsF metrics(nameFont());
    // For example, a name 50 wide gives 14 + 10.8 + 4 + 50 = 78.8, which rounds up to 79. A name
    // 80 wide gives 108.8, which the cap cuts to 90.
    const qreal width =
        2 * horizontalPadding + symbolWidth() + spacing + metrics.horizontalAdvance(m_appName);
    return {qMin(chipMaximumWidth, qCeil(width)), qCeil(2 * verticalPadding + metrics.height())};
}

QSize ContextChip::minimumSizeHint() const
{
    // The chip may shrink to 40 pixels, or to its preferred width if that is smaller.
    return {qMin(chipMinimumWidth, sizeHint().width()), sizeHint().height()};
}

void ContextChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(recorderstyle::color(u"ffc940", 0.09));
    // A corner radius of half the height makes both ends fully round.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor foreground = recorderstyle::color(u"ffc940", 0.75);
    const QRectF symbolBox(horizontalPadding, 0, symbolWidth(), box.height());
    symbolpainter::paint(painter, symbolFor(m_context), symbolBox, symbolSize, recorderstyle::semibold,
                         foreground);
    const qreal textLeft = symbolBox.right() + spacing;
    // Subtracting horizontalPadding on the right mirrors the left inset; the name is elided to
    // what remains.
    const qreal textWidth = box.width() - horizontalPadding - textLeft;
    painter.setFont(nameFont());
    painter.setPen(foreground);
    painter.drawText(QRectF(textLeft, 0, textWidth, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont()).elidedText(m_appName, Qt::ElideRight, textWidth));
}
