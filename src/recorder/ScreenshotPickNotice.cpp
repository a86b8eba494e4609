/*
 * Draws a fixed-size capsule holding a mode symbol, the request text for the current mode, and a
 * hint worded by whether the pick can be escaped. Both texts come from screenshotpicktext.
 * sizeHint measures them with the same fonts and gaps paintEvent uses, so the capsule is as wide
 * as its content. Each setter ignores an unchanged value and otherwise asks for new geometry and a
 * repaint, since either change can alter the width.
 */
#include "recorder/ScreenshotPickNotice.h"

#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Shared by sizeHint and paintEvent; changing one changes both the measured width and the drawing.
constexpr qreal symbolSize = 12;
constexpr qreal textSize = 12;
constexpr qreal hintSize = 11;
constexpr qreal spacing = 6;
constexpr qreal hintSpacing = 10;
constexpr qreal horizontalPadding = 14;
constexpr int noticeHeight = 32;

// The screenshot picker's own colours, so the notice reads as its continuation.
QColor fill()
{
    return recorderstyle::color(u"1a1200");
}

QColor yellow(qreal opacity = 1.0)
{
    return recorderstyle::color(u"ffc940", opacity);
}

QFont textFont()
{
    return recorderstyle::font(textSize, recorderstyle::bold);
}

QFont hintFont()
{
    return recorderstyle::font(hintSize, recorderstyle::medium);
}

// The symbol box is 1.3 times the symbol size: 15.6 for size 12.
qreal symbolWidth()
{
    return symbolSize * 1.3;
}

} // namespace

ScreenshotPickNotice::ScreenshotPickNotice(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenshotPickNotice"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // A fixed policy, so layouts give the notice exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ScreenshotPickNotice::setMode(ScreenshotMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    updateGeometry();
    update();
}

void ScreenshotPickNotice::setEscapes(bool escapes)
{
    if (escapes == m_escapes)
        return;
    m_escapes = escapes;
    updateGeometry();
    update();
}

QString ScreenshotPickNotice::text() const
{
    return screenshotpicktext::request(m_mode);
}

// Width is padding + symbol box + gap + text advance + hint gap + hint advance + padding. It is
// rounded up so fractional advances never push the hint past the edge. Height is always 32.
QSize ScreenshotPickNotice::sizeHint() const
{
    const qreal width = horizontalPadding + symbolWidth() + spacing +
        QFontMetricsF(textFont()).horizontalAdvance(text()) + hintSpacing +
        QFontMetricsF(hintFont()).horizontalAdvance(hint()) + horizontalPadding;
    return {qCeil(width), noticeHeight};
}

void ScreenshotPickNotice::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.setPen(QPen(yellow(0.35), 1));
    painter.setBrush(fill());
    // Insetting by half a pixel keeps the 1-pixel outline wholly inside the widget instead of half
    // cut off at its edges.
    painter.drawPath(recorderstyle::capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));

    const QRectF symbolBox(horizontalPadding, 0, symbolWidth(), box.height());
    // Region mode gets the crop symbol; every other mode gets the window symbol.
    symbolpainter::paint(
        painter, m_mode == ScreenshotMode::region ? QStringLiteral("crop") : QStringLiteral("macwindow"),
        symbolBox, symbolSize, recorderstyle::semibold, yellow());
    painter.setFont(textFont());
    painter.setPen(yellow());
    const qreal textLeft = symbolBox.right() + spacing;
    const qreal textWidth = QFontMetricsF(textFont()).horizontalAdvance(text());
    painter.drawText(QRectF(textLeft, 0, textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    painter.setFont(hintFont());
    painter.setPen(yellow(0.7));
    const qreal hintLeft = textLeft + textWidth + hintSpacing;
    // The hint's box runs to the widget's right edge, trailing padding included.
    painter.drawText(QRectF(hintLeft, 0, box.width() - hintLeft, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, hint());
}
