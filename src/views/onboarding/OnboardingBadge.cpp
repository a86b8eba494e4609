#include "views/onboarding/OnboardingBadge.h"

#include "app/Appearance.h"
#include "views/common/SymbolIcon.h"

#include <QPainter>

OnboardingBadge::OnboardingBadge(const QString &symbol, int symbolPixelSize, ColorFunction fill,
                                 ColorFunction symbolColor, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolPixelSize(symbolPixelSize)
    , m_fill(std::move(fill))
    , m_symbolColor(std::move(symbolColor))
{
    setFixedSize(diameter, diameter);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill());
    painter.drawEllipse(QRectF(rect()));
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, SymbolIcon::pixelSizeForFont(m_symbolPixelSize),
                      m_symbolColor());
}
