/*
 * Shows a clickable red banner for as long as the PermissionsManager reports microphone access as
 * anything but authorized. The manager's micStatusChanged signal drives refresh, which caches the
 * status in m_status and sets visibility. A click goes through handleTap, which requests access,
 * opens the sound settings, or reads the status again, depending on that cached status. Layout and
 * painting share one measure: textWidth gives the wrapping width, and heightForWidth adds up the
 * wrapped title and hint heights, which paintEvent then centres beside the symbol.
 */
#include "views/main/MicPermissionBanner.h"

#include "services/capture/PermissionsManager.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// These spacings are read by both heightForWidth and paintEvent, so the measured height and the
// drawn layout stay in step.
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 8;
constexpr int lineSpacing = 1;
constexpr qreal cornerRadius = 8;
// The focus mark runs inside the outline.
constexpr qreal focusInset = 2;
// Opacities applied to brandRed for the fill, the outline and the hint text; the title uses the
// full colour.
constexpr qreal fillOpacity = 0.1;
constexpr qreal outlineOpacity = 0.18;
constexpr qreal hintOpacity = 0.8;

QFont titleFont()
{
    return ViewFont::font(11, ViewFont::Weight::bold);
}

QFont hintFont()
{
    return ViewFont::font(10, ViewFont::Weight::medium);
}

} // namespace

MicPermissionBanner::MicPermissionBanner(PermissionsManager &permissions, QWidget *parent)
    : QAbstractButton(parent)
    , m_permissions(permissions)
{
    setText(QStringLiteral("Microphone access required"));
    setCursor(Qt::PointingHandCursor);
    // The texts wrap in the narrow sidebar, so the banner's height follows its width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&m_permissions, &PermissionsManager::micStatusChanged, this, &MicPermissionBanner::refresh);
    connect(this, &QAbstractButton::clicked, this, &MicPermissionBanner::handleTap);
    // Reads the status now, so the banner's visibility matches the manager before any change
    // signal arrives.
    refresh();
}

void MicPermissionBanner::refresh()
{
    m_status = m_permissions.micStatus();
    // A hidden widget leaves the layout, so the banner takes no space once access is granted.
    setVisible(m_status != MicAuthorization::authorized);
    update();
}

QString MicPermissionBanner::hintText() const
{
    if (m_status == MicAuthorization::notDetermined)
        return QStringLiteral("Tap to allow");
    // Where the desktop has sound settings the tap opens them; elsewhere the banner says what
    // to check. Either way the status is read again when the window becomes active.
    return m_permissions.canOpenMicrophoneSettings()
        ? QStringLiteral("Open Sound Settings \u2192")
        : QStringLiteral("Check the sound settings; Vellicot looks again when you come back.");
}

void MicPermissionBanner::handleTap()
{
    if (m_status == MicAuthorization::notDetermined) {
        auto requesting = m_permissions.requestMic();
        // The empty continuation drops the request's result; the banner itself changes only
        // through refresh.
        QCoro::connect(std::move(requesting), this, [] {});
        return;
    }
    if (m_permissions.canOpenMicrophoneSettings()) {
        m_permissions.openMicrophoneSettings();
        return;
    }
    // Nothing to open: look again in case access was given meanwhile.
    m_permissions.refresh();
}

int MicPermissionBanner::textWidth(int width) const
{
    // At the 206-pixel hint width, with a symbol of side s, the texts get 206 − 20 − s − 8 = 178 −
    // s pixels; qMax keeps the width at least 1 on very narrow widths.
    return qMax(1, width - 2 * horizontalPadding - SymbolIcon::pixelSizeForFont(11) - spacing);
}

int MicPermissionBanner::wrappedHeight(const QFont &font, const QString &text, int width)
{
    // The very tall box leaves the text unclipped vertically, so only the width decides where
    // lines wrap.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

bool MicPermissionBanner::hasHeightForWidth() const
{
    return true;
}

int MicPermissionBanner::heightForWidth(int width) const
{
    const int textHeight = wrappedHeight(titleFont(), text(), textWidth(width)) + lineSpacing +
        wrappedHeight(hintFont(), hintText(), textWidth(width));
    return textHeight + 2 * verticalPadding;
}

QSize MicPermissionBanner::sizeHint() const
{
    // A fixed width stands for the sidebar; the height then comes from wrapping at that width.
    constexpr int sidebarBannerWidth = 206;
    return QSize(sidebarBannerWidth, heightForWidth(sidebarBannerWidth));
}

void MicPermissionBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, ViewColors::brandRed.color(fillOpacity));
    QPainterPath outline;
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.strokePath(outline, QPen(ViewColors::brandRed.color(outlineOpacity), 1));

    const QColor red = ViewColors::brandRed.color();
    const int side = SymbolIcon::pixelSizeForFont(11);
    qreal x = horizontalPadding;
    SymbolIcon::paint(painter, QRectF(x, 0, side, height()), QStringLiteral("mic.slash.fill"), side, red);
    x += side + spacing;
    const int available = textWidth(width());
    const int titleHeight = wrappedHeight(titleFont(), text(), available);
    const int hintHeight = wrappedHeight(hintFont(), hintText(), available);
    // Centres the text block vertically. For example, a height of 40 with a title 14 and a hint 13
    // tall gives a top of (40 − 14 − 1 − 13) / 2 = 6.
    const qreal top = (height() - titleHeight - lineSpacing - hintHeight) / 2.0;
    painter.setPen(red);
    painter.setFont(titleFont());
    painter.drawText(QRectF(x, top, available, titleHeight), Qt::AlignLeft | Qt::TextWordWrap, text());
    painter.setFont(hintFont());
    painter.setPen(ViewColors::brandRed.color(hintOpacity));
    painter.drawText(QRectF(x, top + titleHeight + lineSpacing, available, hintHeight),
                     Qt::AlignLeft | Qt::TextWordWrap, hintText());
    // Shrinking the radius by the inset keeps the focus mark's corners parallel to the outline's.
    m_focusMark.paint(painter, bounds.adjusted(focusInset, focusInset, -focusInset, -focusInset),
                      cornerRadius - focusInset);
}
