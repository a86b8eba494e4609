/*
 * A clickable row that paints a circle symbol with wrapped text to its right. A click flips
 * `m_checked` and animates `m_shownChecked` toward 0 or 1. Painting cross-fades the symbols and
 * blends the text colour by that animated value. `heightForWidth` and `paintEvent` both wrap the
 * text through `layOut` at the same width, so the height the row asks for matches what it draws.
 */
#include "views/detail/TaskCheckRow.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr qreal symbolFontSize = 15;
constexpr qreal textFontSize = 13;
constexpr int spacing = 10;
constexpr int toggleMs = 150;

// Interpolates each channel linearly: amount 0 gives `from`, 1 gives `to`, 0.5 the midpoint. The
// result is always opaque, since alpha is not blended.
QColor blend(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

int symbolSide()
{
    return SymbolIcon::pixelSizeForFont(symbolFontSize);
}

QFont textFont(bool struck)
{
    QFont font = ViewFont::font(textFontSize);
    font.setStrikeOut(struck);
    return font;
}

} // namespace

TaskCheckRow::TaskCheckRow(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, &TaskCheckRow::toggle);
    m_animation = new QVariantAnimation(this);
    m_animation->setObjectName(QStringLiteral("tick"));
    m_animation->setDuration(toggleMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownChecked = value.toReal();
        update();
    });
}

void TaskCheckRow::toggle()
{
    // The animation starts from the value shown now, so a second click mid-fade reverses from
    // there rather than jumping. For example, at 0.4 when unticked, it runs from 0.4 back to 0.
    m_checked = !m_checked;
    m_animation->stop();
    m_animation->setStartValue(m_shownChecked);
    m_animation->setEndValue(m_checked ? 1.0 : 0.0);
    m_animation->start();
}

int TaskCheckRow::textLeft() const
{
    return symbolSide() + spacing;
}

qreal TaskCheckRow::layOut(QTextLayout &layout, int width) const
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // At least one pixel, so a row narrower than the symbol and spacing still lays its text out.
    const qreal lineWidth = qMax(1, width - textLeft());
    const qreal leading = qMax(0.0, QFontMetricsF(layout.font()).leading());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // Lines on whole pixels, as the painter's own wrapped text sets them.
        if (line.lineNumber() > 0)
            height = std::ceil(height + leading);
        // Each line sits at the running height; a line's height is added only after it is placed.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// The first line sits level with the symbol.
int TaskCheckRow::firstLineOffset() const
{
    // Centres the first text line on the symbol: a 20-pixel symbol with 16-pixel text gives 2, and
    // text taller than the symbol gives 0.
    return qMax(0, (symbolSide() - QFontMetrics(textFont(false)).height()) / 2);
}

QSize TaskCheckRow::sizeHint() const
{
    // Never below 200 wide, so a row not yet laid out still asks for a usable width.
    const int width = qMax(200, this->width());
    return {width, heightForWidth(width)};
}

QSize TaskCheckRow::minimumSizeHint() const
{
    return {symbolSide() + spacing + 40, symbolSide()};
}

bool TaskCheckRow::hasHeightForWidth() const
{
    return true;
}

int TaskCheckRow::heightForWidth(int width) const
{
    QTextLayout layout(text(), textFont(false));
    // Never shorter than the symbol; the fractional layout height is rounded up so the last line
    // is not cut.
    return qMax(symbolSide(), firstLineOffset() + int(std::ceil(layOut(layout, width))));
}

void TaskCheckRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = symbolSide();
    // The circle and the check mark cross-fade, and the text's colour follows, as the tick
    // turns on or off.
    const qreal on = m_shownChecked;
    const QRectF symbolRect(0, 0, side, side);
    // Only the circle shows at 0 and only the check mark at 1; between them both show, with
    // opacities adding to 1.
    if (on < 1) {
        painter.setOpacity(1 - on);
        SymbolIcon::paint(painter, symbolRect, QStringLiteral("circle"), side, ViewColors::mutedText.color());
    }
    if (on > 0) {
        painter.setOpacity(on);
        SymbolIcon::paint(painter, symbolRect, QStringLiteral("checkmark.circle.fill"), side,
                          ViewColors::brandTeal.color());
    }
    painter.setOpacity(1);
    // The strike-through follows `m_checked` at once, while the colour follows the animation.
    const QFont font = textFont(m_checked);
    painter.setPen(blend(ViewColors::primaryText.color(), ViewColors::mutedText.color(), on));
    QTextLayout layout(text(), font);
    layOut(layout, width());
    layout.draw(&painter, QPointF(textLeft(), firstLineOffset()));
    m_focusMark.paint(painter, QRectF(rect()));
}
