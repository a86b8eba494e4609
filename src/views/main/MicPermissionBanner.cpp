#include "views/main/MicPermissionBanner.h"

#include "services/capture/PermissionsManager.h"
#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int spacing = 8;
constexpr int lineSpacing = 1;
constexpr qreal cornerRadius = 8;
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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_permissions, &PermissionsManager::micStatusChanged, this, &MicPermissionBanner::refresh);
    connect(this, &QAbstractButton::clicked, this, &MicPermissionBanner::handleTap);
    refresh();
}

void MicPermissionBanner::refresh()
{
    m_status = m_permissions.micStatus();
    setVisible(m_status != MicAuthorization::authorized);
    update();
}

QString MicPermissionBanner::hintText() const
{
    return m_status == MicAuthorization::notDetermined ? QStringLiteral("Tap to allow")
                                                       : QStringLiteral("Open System Settings \u2192");
}

void MicPermissionBanner::handleTap()
{
    if (m_status == MicAuthorization::notDetermined) {
        auto requesting = m_permissions.requestMic();
        QCoro::connect(std::move(requesting), this, [] {});
        return;
    }
    // The desktop has no microphone page to open here; look again in case access was given
    // meanwhile.
    m_permissions.refresh();
}

QSize MicPermissionBanner::sizeHint() const
{
    const int textHeight =
        QFontMetrics(titleFont()).height() + lineSpacing + QFontMetrics(hintFont()).height();
    return QSize(200, textHeight + 2 * verticalPadding);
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
    const int titleHeight = QFontMetrics(titleFont()).height();
    const int hintHeight = QFontMetrics(hintFont()).height();
    const qreal top = (height() - titleHeight - lineSpacing - hintHeight) / 2.0;
    painter.setPen(red);
    painter.setFont(titleFont());
    const int textWidth = int(width() - x - horizontalPadding);
    painter.drawText(QRectF(x, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(hintFont());
    painter.setPen(ViewColors::brandRed.color(hintOpacity));
    painter.drawText(QRectF(x, top + titleHeight + lineSpacing, textWidth, hintHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(hintFont()).elidedText(hintText(), Qt::ElideRight, textWidth));
}
