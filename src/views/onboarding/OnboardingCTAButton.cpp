/*
 * Paints the fixed-size call-to-action capsule: the fill, the white title centred and elided, and
 * the focus mark inset inside it. setDrawOpacity scales the whole drawing, which is how callers
 * dim the button.
 */
#include "views/onboarding/OnboardingCTAButton.h"

#include "app/Colors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal titlePixelSize = 16;
// The focus frame runs inside the capsule, in white: the brand orange would not show on it.
constexpr qreal focusInset = 3;
constexpr qreal focusOpacity = 0.9;
} // namespace

OnboardingCTAButton::OnboardingCTAButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFixedSize(width, height);
    setFont(ViewFont::font(titlePixelSize, ViewFont::Weight::bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void OnboardingCTAButton::setDrawOpacity(qreal opacity)
{
    m_drawOpacity = opacity;
    update();
}

void OnboardingCTAButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to the fill, the title and the focus frame alike.
    painter.setOpacity(m_drawOpacity);
    const QRectF frame = rect();
    QPainterPath capsule;
    // A radius of half the height gives semicircular ends.
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, colorFromHex(u"ff8c00"));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine,
                     elidedToWidth(font(), text(), width - height));
    const QRectF focusFrame = frame.adjusted(focusInset, focusInset, -focusInset, -focusInset);
    QColor focusColor(Qt::white);
    focusColor.setAlphaF(focusOpacity);
    // The inset frame takes its own half-height radius, so it follows the capsule's curve.
    m_focusMark.paint(painter, focusFrame, focusFrame.height() / 2, focusColor);
}
