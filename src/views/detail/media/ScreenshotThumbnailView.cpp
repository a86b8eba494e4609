/*
 * Draws one screenshot as a clickable tile and loads its thumbnail from the shared image cache on
 * its first paint. Each paint draws, in order, a scaled shadow, the cropped image or a
 * placeholder, the time label, the "Copied" badge while it shows, the border and the focus mark.
 * Two QVariantAnimation objects move m_hoverShown and m_copiedShown between 0 and 1. Enter, leave
 * and copyImage start them through animate, and every paint reads their current values, so the
 * drawing follows each frame. Copy and reveal go through the ScreenshotDesktop pointers, and each
 * is skipped when its pointer is null.
 */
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
#include <QtMath>
#include <QVariantAnimation>

namespace {
// One radius serves the image clip, the base of each shadow ring and the border, which is inset
// from it.
constexpr qreal kCornerRadius = 8;
// The focus mark runs inside the border, which grows to 1.5 px.
constexpr qreal kFocusInset = 2.5;
constexpr qreal kHoverScale = 1.025;
// The badge stays at full strength this long after a copy before it starts to fade out.
constexpr int kCopiedVisibleMs = 1500;
// The time label's distance from the tile's left and bottom edges.
constexpr int kLabelInset = 7;
constexpr int kHoverMs = 120;
constexpr int kCopiedInMs = 150;
constexpr int kCopiedOutMs = 200;

// Straight-line blend that is not clamped: amount 0 gives from and 1 gives to, so mix(3, 8, 0.5)
// is 5.5.
qreal mix(qreal from, qreal to, qreal amount)
{
    return from + (to - from) * amount;
}

// Blends each channel, alpha included, as floating point, so a half-hovered border lies halfway
// between the divider and the accent colour.
QColor mix(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(mix(from.redF(), to.redF(), amount), mix(from.greenF(), to.greenF(), amount),
                            mix(from.blueF(), to.blueF(), amount), mix(from.alphaF(), to.alphaF(), amount));
}
} // namespace

ScreenshotThumbnailView::ScreenshotThumbnailView(const NoteScreenshot &screenshot, ScreenshotDesktop desktop,
                                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_screenshot(screenshot)
    , m_desktop(desktop)
{
    // The size is fixed so a layout never stretches the tile, and it includes the shadow margin:
    // 148 + 24 by 92 + 24 is 172 by 116.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Open screenshot at ") + screenshotTimeLabel(screenshot));
    // The hover animation writes m_hoverShown. Its duration and curve never change.
    m_hoverAnimation = makeAnimation(&m_hoverShown);
    m_hoverAnimation->setObjectName(QStringLiteral("hover"));
    m_hoverAnimation->setDuration(kHoverMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // The copied animation gets no duration here, because copyImage sets a different one for
    // fading in and for fading out.
    m_copiedAnimation = makeAnimation(&m_copiedShown);
    m_copiedAnimation->setObjectName(QStringLiteral("copied"));
    m_copiedAnimation->setEasingCurve(QEasingCurve::InOutQuad);
}

// The animation is a child of this widget, so it is deleted with it. The lambda writes through
// `shown`, which points at a member of this widget.
QVariantAnimation *ScreenshotThumbnailView::makeAnimation(qreal *shown)
{
    auto *animation = new QVariantAnimation(this);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, animation, shown](const QVariant &value) {
                // A stopped animation recomputes its value when it is given a new duration or new
                // ends; that value belongs to no run, and the next run must start from what is shown.
                if (animation->state() != QAbstractAnimation::Running)
                    return;
                *shown = value.toReal();
                update();
            });
    return animation;
}

// Each run starts from the value now on screen, so reversing a half-finished hover goes back
// smoothly instead of jumping to an end. Stopping first means the values emitted while the ends
// are replaced are dropped by the state check in makeAnimation.
void ScreenshotThumbnailView::animate(QVariantAnimation *animation, qreal from, qreal to)
{
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

void ScreenshotThumbnailView::requestThumbnail()
{
    // Asked for the first time the tile comes into view: a long strip reads only what is seen.
    if (m_thumbnailRequested)
        return;
    m_thumbnailRequested = true;
    // The callback stores the image and repaints. Once the image is non-null, hasThumbnail reports
    // true and paintImage draws it instead of the placeholder.
    ScreenshotImageCache::shared().thumbnail(m_screenshot.imageURL.toLocalFile(),
                                             ScreenshotImageCache::kThumbnailSize, this,
                                             [this](const QImage &image) {
                                                 m_thumbnail = image;
                                                 update();
                                             });
}

QSize ScreenshotThumbnailView::sizeHint() const
{
    // The tile plus its shadow margin on every side.
    return m_tileSize + QSize(2 * kShadowMargin, 2 * kShadowMargin);
}

void ScreenshotThumbnailView::setTileWidth(int width)
{
    // Keeps the 148:92 proportion: width 64 gives 64 * 92 / 148 = 39.78, rounded to 40.
    const QSize size(width, qRound(width * qreal(kTileSize.height()) / kTileSize.width()));
    // placeTiles calls this for every tile on each width change, so an unchanged size returns
    // without resizing or repainting.
    if (size == m_tileSize)
        return;
    m_tileSize = size;
    setFixedSize(sizeHint());
    update();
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
    // m_showCopied is the on/off state that showsCopied reports. m_copiedShown is how much of the
    // badge is drawn.
    m_showCopied = true;
    m_copiedAnimation->setDuration(kCopiedInMs);
    // Rises from the current amount, so a copy made during a fade-out climbs back from where the
    // badge is.
    animate(m_copiedAnimation, m_copiedShown, 1.0);
    // Each copy hides the badge on its own schedule: a later copy does not extend an earlier one.
    QTimer::singleShot(kCopiedVisibleMs, this, [this] {
        m_showCopied = false;
        m_copiedAnimation->setDuration(kCopiedOutMs);
        animate(m_copiedAnimation, m_copiedShown, 0.0);
    });
}

void ScreenshotThumbnailView::reveal()
{
    if (m_desktop.fileManager)
        revealScreenshot(*m_desktop.fileManager, m_screenshot);
}

// m_hovering follows the pointer; the look itself comes from m_hoverShown.
void ScreenshotThumbnailView::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    animate(m_hoverAnimation, m_hoverShown, 1.0);
    QAbstractButton::enterEvent(event);
}

void ScreenshotThumbnailView::leaveEvent(QEvent *event)
{
    m_hovering = false;
    animate(m_hoverAnimation, m_hoverShown, 0.0);
    QAbstractButton::leaveEvent(event);
}

// The menu lives on the stack and exec blocks until it closes. Its two actions call the same
// copyImage and reveal as the public API.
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
    // A widget is only painted while it is visible, so asking for the thumbnail here loads it
    // lazily. requestThumbnail ignores every call after the first.
    requestThumbnail();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(QPointF(kShadowMargin, kShadowMargin), QSizeF(m_tileSize));
    // The hover look grows in and out: the scale, the shadow, the label and the border follow
    // the same short curve.
    const qreal hover = m_hoverShown;
    // Scales around the tile's centre by moving the origin there, scaling, and moving it back.
    const qreal scale = mix(1.0, kHoverScale, hover);
    painter.translate(tile.center());
    painter.scale(scale, scale);
    painter.translate(-tile.center());

    // A soft shadow: a few widening outlines of falling opacity under the tile.
    const qreal shadowOpacity = mix(0.1, 0.22, hover);
    const qreal shadowRadius = mix(3, 8, hover);
    const qreal shadowDrop = mix(1, 4, hover);
    // Ring count follows the radius: 3 rings at rest and 8 at full hover. Each ring carries
    // shadowOpacity / steps, so the darkness builds up where the rings overlap near the tile, and
    // the outermost ring is the faintest.
    const int steps = qCeil(shadowRadius);
    painter.setPen(Qt::NoPen);
    for (int step = steps; step > 0; --step) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, shadowOpacity / steps));
        // With radius 8 and 8 steps the rings grow by 8, 7, and so on down to 1 px. They are drawn
        // from the widest inward, each lowered by shadowDrop.
        const qreal grow = step * shadowRadius / steps;
        painter.drawRoundedRect(tile.translated(0, shadowDrop).adjusted(-grow, -grow, grow, grow),
                                kCornerRadius + grow, kCornerRadius + grow);
    }

    // Clips to the rounded tile so the image overflow, the label and the badge keep inside its
    // corners. The save and restore keep the clip off the border drawn after it.
    QPainterPath clip;
    clip.addRoundedRect(tile, kCornerRadius, kCornerRadius);
    painter.save();
    painter.setClipPath(clip);
    paintImage(painter, tile);
    paintTimeLabel(painter, tile);
    if (m_copiedShown > 0)
        paintCopiedBadge(painter, tile);
    painter.restore();

    // A selected tile shows the full accent whatever the hover state is.
    const qreal accent = m_selected ? 1.0 : hover;
    const qreal lineWidth = mix(1.0, 1.5, accent);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(
        QPen(mix(ViewColors::divider.color(), ViewColors::brandOrange.color(0.78), accent), lineWidth));
    // Insetting by half the pen width keeps the stroke inside the tile's edge. The radius shrinks
    // by the same amount so the curve stays concentric with the clip.
    const qreal inset = lineWidth / 2;
    painter.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
    m_focusMark.paint(painter, tile.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                      kCornerRadius - kFocusInset);
}

void ScreenshotThumbnailView::paintImage(QPainter &painter, const QRectF &tile) const
{
    // Shown until the cache's callback delivers an image, and also when the delivered image is
    // null.
    if (m_thumbnail.isNull()) {
        painter.setBrush(ViewColors::chipFill.color());
        painter.drawRoundedRect(tile, kCornerRadius, kCornerRadius);
        SymbolIcon::paint(painter, tile, QStringLiteral("photo"), SymbolIcon::pixelSizeForFont(18),
                          ViewColors::mutedText.color());
        return;
    }
    // Fill the tile, keeping the aspect ratio; the overflow is clipped.
    const QSizeF scaled = QSizeF(m_thumbnail.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    // The image is centred in the tile. For example, a 1600 by 900 image in a 148 by 92 tile
    // scales by 92 / 900 to about 163.6 by 92, so about 7.8 px are cut from each side.
    const QRectF target(tile.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    painter.drawImage(target, m_thumbnail);
}

void ScreenshotThumbnailView::paintTimeLabel(QPainter &painter, const QRectF &tile) const
{
    const QFont font = ViewFont::monospaced(11, ViewFont::Weight::bold);
    const QString label = screenshotTimeLabel(m_screenshot);
    const QFontMetricsF metrics(font);
    // Pads the text 6 px on each side and 3 px above and below.
    const QSizeF size(metrics.horizontalAdvance(label) + 12, metrics.height() + 6);
    const QRectF box(tile.left() + kLabelInset, tile.bottom() - kLabelInset - size.height(), size.width(),
                     size.height());
    painter.setPen(Qt::NoPen);
    // The label's backing darkens as the hover grows.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, mix(0.55, 0.72, m_hoverShown)));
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
    // Width is the symbol, a 4 px gap, the text and 8 px of padding on each side. Height is the
    // taller of text and symbol plus 4 px above and below.
    const QSizeF size(symbolSide + 4 + metrics.horizontalAdvance(text) + 16,
                      std::max<qreal>(metrics.height(), symbolSide) + 8);
    const QRectF badge(tile.center() - QPointF(size.width() / 2, size.height() / 2), size);
    // It fades in growing from nine tenths of its size, and leaves the same way.
    painter.save();
    painter.setOpacity(m_copiedShown);
    const qreal scale = mix(0.9, 1.0, m_copiedShown);
    painter.translate(badge.center());
    painter.scale(scale, scale);
    painter.translate(-badge.center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.75));
    painter.drawRoundedRect(badge, 6, 6);
    // The symbol sits 8 px in from the badge's left edge, centred vertically.
    const QRectF symbolRect(badge.left() + 8, badge.center().y() - symbolSide / 2.0, symbolSide, symbolSide);
    SymbolIcon::paint(painter, symbolRect, QStringLiteral("checkmark"), symbolSide, Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text starts 4 px after the symbol and ends 8 px before the badge's right edge.
    painter.drawText(QRectF(symbolRect.right() + 4, badge.top(), badge.right() - symbolRect.right() - 4 - 8,
                            badge.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text);
    // Undoes the badge's opacity and scale but keeps the tile clip, which the caller restores.
    painter.restore();
}
