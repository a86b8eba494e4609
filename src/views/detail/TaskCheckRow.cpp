#include "views/detail/TaskCheckRow.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QPainter>

namespace {

constexpr qreal symbolFontSize = 15;
constexpr qreal textFontSize = 13;
constexpr int spacing = 10;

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
}

void TaskCheckRow::toggle()
{
    m_checked = !m_checked;
    update();
}

QRect TaskCheckRow::textRect(int width) const
{
    const int left = symbolSide() + spacing;
    const QFontMetrics metrics(textFont(false));
    const QRect bounds = metrics.boundingRect(QRect(0, 0, qMax(1, width - left), 100000),
                                              Qt::TextWordWrap | Qt::AlignLeft, text());
    return QRect(left, 0, qMax(1, width - left), bounds.height());
}

QSize TaskCheckRow::sizeHint() const
{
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
    return qMax(symbolSide(), textRect(width).height());
}

void TaskCheckRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = symbolSide();
    const QColor symbolColor = m_checked ? ViewColors::brandTeal.color() : ViewColors::mutedText.color();
    SymbolIcon::paint(painter, QRectF(0, 0, side, side),
                      m_checked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), side,
                      symbolColor);
    painter.setFont(textFont(m_checked));
    painter.setPen(m_checked ? ViewColors::mutedText.color() : ViewColors::primaryText.color());
    const QRect rect = textRect(width());
    // The first line sits level with the symbol.
    const int offset = qMax(0, (side - QFontMetrics(painter.font()).height()) / 2);
    painter.drawText(rect.translated(0, offset), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}
