/*
 * A text-only button: its size is the text's metrics plus padding, and painting centres the text
 * in muted ink and adds the keyboard focus mark.
 */
#include "views/onboarding/OnboardingLinkButton.h"

#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingLook.h"

#include <QPainter>

namespace {
constexpr qreal linkPixelSize = 12;
constexpr int hitPadding = 4;
} // namespace

OnboardingLinkButton::OnboardingLinkButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(ViewFont::font(linkPixelSize, ViewFont::Weight::regular));
    setCursor(Qt::PointingHandCursor);
    // A fixed policy keeps layouts at sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize OnboardingLinkButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // 4 pixels on each side widen the click area: 60 × 15 text gives 68 × 23.
    return text + QSize(2 * hitPadding, 2 * hitPadding);
}

void OnboardingLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(OnboardingLook::mutedText());
    painter.drawText(rect(), Qt::AlignCenter, text());
    m_focusMark.paint(painter, QRectF(rect()));
}
