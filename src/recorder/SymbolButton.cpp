/*
 * Holds a symbol name, point size, weight and two colours, and repaints whenever one changes.
 * paintEvent fills the chosen shape and has symbolpainter centre the symbol over it. fadeColors
 * animates both colours together under the "colors" key, writing each step into the same members
 * the setters use.
 */
#include "recorder/SymbolButton.h"

#include "recorder/RecorderAnimation.h"
#include "recorder/SymbolPainter.h"

#include <QPainter>

SymbolButton::SymbolButton(QSize size, Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
    , m_shape(shape)
{
    // Fixed to the given size, which sizeHint also returns.
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolButton::setSymbol(const QString &symbol, qreal pointSize, QFont::Weight weight)
{
    m_symbol = symbol;
    m_pointSize = pointSize;
    m_weight = weight;
    update();
}

void SymbolButton::setSymbolColor(const QColor &color)
{
    m_symbolColor = color;
    update();
}

void SymbolButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void SymbolButton::fadeColors(const QColor &symbolColor, const QColor &fill, int durationMs)
{
    // Starts from the colours currently held; during a fade these are the intermediate ones, so a
    // new fade continues from what is on screen.
    recorderanimation::fadeColors(this, "colors", {m_symbolColor, m_fill}, {symbolColor, fill}, durationMs,
                                  [this](const QColor &now, const QColor &nowFill) {
                                      m_symbolColor = now;
                                      m_fill = nowFill;
                                      update();
                                  });
}

void SymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    const QRectF box(rect());
    // Shape::none paints no fill, only the symbol.
    if (m_shape == Shape::circle)
        painter.drawEllipse(box);
    else if (m_shape == Shape::capsule)
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    symbolpainter::paint(painter, m_symbol, box, m_pointSize, m_weight, m_symbolColor);
}
