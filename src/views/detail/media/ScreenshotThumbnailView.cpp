#include "views/detail/media/ScreenshotThumbnailView.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/ScreenshotFiles.h"
#include "views/detail/media/ScreenshotImageCache.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {
constexpr qreal kCornerRadius = 8;
constexpr qreal kHoverScale = 1.025;
constexpr int kCopiedVisibleMs = 1500;
constexpr int kLabelInset = 7;
} // namespace

ScreenshotThumbnailView::ScreenshotThumbnailView(const NoteScreenshot &screenshot, ScreenshotDesktop desktop,
                                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_screenshot(screenshot)
    , m_desktop(desktop)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open screenshot at ") + screenshotTimeLabel(screenshot));
}

void ScreenshotThumbnailView::requestThumbnail()
{
    // Asked for the first time the tile comes into view: a long strip reads only what is seen.
    if (m_thumbnailRequested)
        return;
    m_thumbnailRequested = true;
    ScreenshotImageCache::shared().thumbnail(m_screenshot.imageURL.toLocalFile(),
                                             ScreenshotImageCache::kThumbnailSize, this,
                                             [this](const QImage &image) {
                                                 m_thumbnail = image;
                                                 update();
                                             });
}

QSize ScreenshotThumbnailView::sizeHint() const
{
    return kTileSize + QSize(2 * kShadowMargin, 2 * kShadowMargin);
}

void ScreenshotThumbnailView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ScreenshotThumbnailView::copyImage()
{
    // The confirmation is only shown for an image that really reached the clipboard.
    if (!m_desktop.clipboard || !copyScreenshotImage(*m_desktop.clipboard, m_screenshot))
        return;
    m_showCopied = true;
    update();
    // Each copy hides the badge on its own schedule: a later copy does not extend an earlier one.
    QTimer::singleShot(kCopiedVisibleMs, this, [this] {
        m_showCopied = false;
        update();
    });
}

void ScreenshotThumbnailView::reveal()
{
    if (m_desktop.fileManager)
        revealScreenshot(*m_desktop.fileManager, m_screenshot);
}

void ScreenshotThumbnailView::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ScreenshotThumbnailView::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ScreenshotThumbnailView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const QColor iconColor = ViewColors::primaryText.color();
    menu.addAction(QIcon(SymbolIcon::pixmap(QStringLiteral("doc.on.clipboard"), 16, iconColor)),
                   QStringLiteral("Copy image"), this, &ScreenshotThumbnailView::copyImage);
    menu.addAction(QIcon(SymbolIcon::pixmap(QStringLiteral("folder"), 16, iconColor)),
                   QStringLiteral("Reveal in Files"), this, &ScreenshotThumbnailView::reveal);
    menu.exec(event->globalPos());
}

void ScreenshotThumbnailView::paintEvent(QPaintEvent *)
{
    requestThumbnail();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(QPointF(kShadowMargin, kShadowMargin), QSizeF(kTileSize));
    if (m_hovering) {
        painter.translate(tile.center());
        painter.scale(kHoverScale, kHoverScale);
        painter.translate(-tile.center());
    }

    // A soft shadow: a few widening outlines of falling opacity under the tile.
    const qreal shadowOpacity = m_hovering ? 0.22 : 0.1;
    const qreal shadowRadius = m_hovering ? 5 : 3;
    const qreal shadowDrop = m_hovering ? 4 : 1;
    painter.setPen(Qt::NoPen);
    for (int step = int(shadowRadius); step > 0; --step) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, shadowOpacity / shadowRadius));
        painter.drawRoundedRect(tile.translated(0, shadowDrop).adjusted(-step, -step, step, step),
                                kCornerRadius + step, kCornerRadius + step);
    }

    QPainterPath clip;
    clip.addRoundedRect(tile, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(clip);
    paintImage(painter, tile);
    paintTimeLabel(painter, tile);
    if (m_showCopied)
        paintCopiedBadge(painter, tile);
    painter.restore();

    const bool accent = m_selected || m_hovering;
    const qreal lineWidth = accent ? 1.5 : 1.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(accent ? ViewColors::brandOrange.color(0.78) : ViewColors::divider.color(), lineWidth));
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
}

void ScreenshotThumbnailView::paintImage(QPainter &painter, const QRectF &tile) const
{
    if (m_thumbnail.isNull()) {
        painter.setBrush(ViewColors::chipFill.color());
        painter.drawRoundedRect(tile, kCornerRadius, kCornerRadius);
        SymbolIcon::paint(painter, tile, QStringLiteral("photo"), SymbolIcon::pixelSizeForFont(18),
                          ViewColors::mutedText.color());
        return;
    }
    // Fill the tile, keeping the aspect ratio; the overflow is clipped.
    const QSizeF scaled = QSizeF(m_thumbnail.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(tile.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    painter.drawImage(target, m_thumbnail);
}

void ScreenshotThumbnailView::paintTimeLabel(QPainter &painter, const QRectF &tile) const
{
    const QFont font = ViewFont::monospaced(11, ViewFont::Weight::bold);
    const QString label = screenshotTimeLabel(m_screenshot);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(label) + 12, metrics.height() + 6);
    const QRectF box(tile.left() + kLabelInset, tile.bottom() - kLabelInset - size.height(), size.width(),
                     size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, m_hovering ? 0.72 : 0.55));
    painter.drawRoundedRect(box, 5, 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

void ScreenshotThumbnailView::paintCopiedBadge(QPainter &painter, const QRectF &tile) const
{
    const QFont font = ViewFont::font(10, ViewFont::Weight::semibold);
    const QString text = QStringLiteral("Copied");
    const QFontMetricsF metrics(font);
    const int symbolSide = SymbolIcon::pixelSizeForFont(10);
    const QSizeF size(symbolSide + 4 + metrics.horizontalAdvance(text) + 16,
                      std::max<qreal>(metrics.height(), symbolSide) + 8);
    const QRectF badge(tile.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75));
    painter.drawRoundedRect(badge, 6, 6);
    const QRectF symbolRect(badge.left() + 8, badge.center().y() - symbolSide / 2.0, symbolSide, symbolSide);
    SymbolIcon::paint(painter, symbolRect, QStringLiteral("checkmark"), symbolSide, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(symbolRect.right() + 4, badge.top(), badge.right() - symbolRect.right() - 4 - 8,
                            badge.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
}
