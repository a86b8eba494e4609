#pragma once

#include "model/NoteScreenshot.h"
#include "views/common/KeyboardFocusMark.h"

#include <QAbstractButton>
#include <QImage>

class Clipboard;
class QVariantAnimation;
class FileManager;

// Where the screenshot views send their copy and reveal actions.
struct ScreenshotDesktop
{
    Clipboard *clipboard = nullptr;
    FileManager *fileManager = nullptr;
};

// One screenshot in the timeline's strip: its thumbnail with the offset in the recording, a
// hover and a selected look, a context menu to copy or reveal it; a click opens the preview.
class ScreenshotThumbnailView : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize kTileSize{148, 92};
    // Room around the tile for its shadow (radius 8, 4 down while hovered) and its growth.
    static constexpr int kShadowMargin = 12;

    ScreenshotThumbnailView(const NoteScreenshot &screenshot, ScreenshotDesktop desktop,
                            QWidget *parent = nullptr);

    // A strip narrower than a tile shows its tiles smaller, in the same proportions.
    void setTileWidth(int width);
    QSize tileSize() const { return m_tileSize; }

    const NoteScreenshot &screenshot() const { return m_screenshot; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    // Whether the thumbnail was asked for: only once the tile has been in view.
    bool thumbnailRequested() const { return m_thumbnailRequested; }
    bool showsCopied() const { return m_showCopied; }
    void copyImage();
    void reveal();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QVariantAnimation *makeAnimation(qreal *shown);
    void animate(QVariantAnimation *animation, qreal from, qreal to);
    void requestThumbnail();
    void paintImage(QPainter &painter, const QRectF &tile) const;
    void paintTimeLabel(QPainter &painter, const QRectF &tile) const;
    void paintCopiedBadge(QPainter &painter, const QRectF &tile) const;

    NoteScreenshot m_screenshot;
    ScreenshotDesktop m_desktop;
    QSize m_tileSize = kTileSize;
    QImage m_thumbnail;
    bool m_selected = false;
    bool m_hovering = false;
    bool m_showCopied = false;
    bool m_thumbnailRequested = false;
    // How far the hover and the copied badge are shown, 0 to 1, following their flags.
    qreal m_hoverShown = 0;
    qreal m_copiedShown = 0;
    QVariantAnimation *m_hoverAnimation = nullptr;
    QVariantAnimation *m_copiedAnimation = nullptr;
    KeyboardFocusMark m_focusMark{this};
};
