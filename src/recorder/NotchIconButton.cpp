/*
 * A 28-point circular symbol button whose circle is tinted with its own foreground colour. It has
 * an optional count badge that is created only when a badge is first set.
 */
#include "recorder/NotchIconButton.h"

#include "recorder/CountBadge.h"
#include "recorder/RecorderStyle.h"

namespace {

constexpr int side = 28;
constexpr qreal symbolSize = 12;
constexpr qreal circleOpacity = 0.13;
constexpr qreal badgeOffset = 2;

} // namespace

NotchIconButton::NotchIconButton(const QString &symbol, const QColor &foreground, QWidget *parent)
    : SymbolButton(QSize(side, side), Shape::circle, parent)
{
    setSymbol(symbol, symbolSize, recorderstyle::bold);
    setForeground(foreground);
}

void NotchIconButton::setForeground(const QColor &foreground)
{
    setSymbolColor(foreground);
    QColor fill = foreground;
    // The circle's alpha is 13% of the foreground's alpha, so a half-transparent foreground gives
    // a 6.5% circle.
    fill.setAlphaF(float(foreground.alphaF() * circleOpacity));
    setFill(fill);
}

void NotchIconButton::setBadge(const std::optional<QString> &badge)
{
    // Clearing a badge that was never made creates nothing. Once made, the badge widget stays, and
    // clearing it only sets its text to empty.
    if (!badge && !m_badge)
        return;
    badgeWidget()->setText(badge.value_or(QString()));
}

QString NotchIconButton::badge() const
{
    return m_badge ? m_badge->text() : QString();
}

CountBadge *NotchIconButton::badgeWidget()
{
    if (!m_badge)
        m_badge = new CountBadge(this, recorderstyle::brandOrange(), badgeOffset);
    return m_badge;
}
