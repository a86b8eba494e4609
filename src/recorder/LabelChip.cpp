/*
 * A capsule button that draws a small symbol and one line of text, sized to the text's natural
 * width. setContent swaps the symbol and text and asks the layout for a new size. setColors fades
 * the foreground and fill towards a target pair. paintEvent draws with whatever colours the fade
 * has reached.
 */
#include "recorder/LabelChip.h"

#include "recorder/RecorderAnimation.h"
#include "recorder/RecorderStyle.h"
#include "recorder/SymbolPainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal symbolSize = 9;
constexpr qreal textSize = 11;
constexpr qreal spacing = 4;
constexpr qreal horizontalPadding = 9;
constexpr qreal verticalPadding = 4;

QFont textFont()
{
    return recorderstyle::font(textSize, recorderstyle::heavy);
}

qreal symbolWidth()
{
    return symbolSize * 1.2;
}

} // namespace

LabelChip::LabelChip(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LabelChip::setContent(const QString &symbol, const QString &text)
{
    m_symbol = symbol;
    setText(text);
    updateGeometry();
    update();
}

void LabelChip::setColors(const QColor &foreground, const QColor &fill, int durationMs)
{
    // Compares with the target rather than the shown colours, so repeating the same call during a
    // fade does not restart it.
    if (m_target == std::pair{foreground, fill})
        return;
    m_target = {foreground, fill};
    // The fade starts from the colours shown now, so a new target set mid-fade carries on from
    // there. Reusing the "colors" key makes animate stop this chip's earlier fade.
    recorderanimation::fadeColors(this, "colors", {m_foreground, m_fill}, m_target, durationMs,
                                  [this](const QColor &now, const QColor &nowFill) {
                                      m_foreground = now;
                                      m_fill = nowFill;
                                      update();
                                  });
}

QSize LabelChip::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // Width is padding, symbol box, gap, text and padding: for text 40 wide, 9 + 10.8 + 4 + 40 + 9
    // = 72.8, rounded up to 73.
    const qreal width =
        horizontalPadding + symbolWidth() + spacing + metrics.horizontalAdvance(text()) + horizontalPadding;
    const qreal height = verticalPadding + metrics.height() + verticalPadding;
    return {qCeil(width), qCeil(height)};
}

void LabelChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // A radius of half the height makes both ends fully round.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF symbolBox(horizontalPadding, 0, symbolWidth(), box.height());
    symbolpainter::paint(painter, m_symbol, symbolBox, symbolSize, recorderstyle::bold, m_foreground);
    painter.setPen(m_foreground);
    painter.setFont(textFont());
    // The text gets the width left after the symbol and the gap, and is left-aligned and
    // vertically centred there.
    const QRectF textBox(symbolBox.right() + spacing, 0, box.width() - symbolBox.right() - spacing,
                         box.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
}
