#pragma once

#include "views/detail/media/ScreenshotThumbnailView.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "views/detail/media/ScreenshotPreviewView.h"

class PaintedBadge;
class QScrollArea;

// The screenshots of a note in the order they were taken, as a strip of thumbnails under a
// header with their count; a click opens the screenshot in a preview over the window. A note
// without screenshots shows one line saying so.
class ScreenshotTimelineView : public QWidget
{
    Q_OBJECT

public:
    ScreenshotTimelineView(const QList<NoteScreenshot> &screenshots, ScreenshotDesktop desktop,
                           QWidget *parent = nullptr);
    ~ScreenshotTimelineView() override;

    // A new list for the same note: the strip follows it in place, and an open preview stays
    // open on its screenshot.
    void setScreenshots(const QList<NoteScreenshot> &screenshots);

    // By offset, then by file, as the note merger orders them.
    QList<NoteScreenshot> sortedScreenshots() const;
    std::optional<NoteScreenshot> previousScreenshot(const NoteScreenshot &screenshot) const;
    std::optional<NoteScreenshot> nextScreenshot(const NoteScreenshot &screenshot) const;

    void openPreview(const NoteScreenshot &screenshot);
    std::optional<NoteScreenshot> selectedScreenshot() const { return m_selected; }
    ScreenshotPreviewView *preview() const { return m_preview; }
    const QList<ScreenshotThumbnailView *> &tiles() const { return m_tiles; }

private:
    void makeCard();
    QWidget *makeHeader();
    QWidget *makeStrip();
    void rebuildTiles();
    void placeTiles();
    void select(const std::optional<NoteScreenshot> &screenshot);

    QList<NoteScreenshot> m_screenshots;
    ScreenshotDesktop m_desktop;
    std::optional<NoteScreenshot> m_selected;
    QList<ScreenshotThumbnailView *> m_tiles;
    QPointer<ScreenshotPreviewView> m_preview;
    QWidget *m_none = nullptr;
    QWidget *m_card = nullptr;
    PaintedBadge *m_count = nullptr;
    QWidget *m_strip = nullptr;
    QScrollArea *m_scroll = nullptr;
};
