#pragma once

#include "views/detail/media/ScreenshotThumbnailView.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class KitLabel;
class PaintedButton;
class QStackedLayout;

// A screenshot at full size over the main window, with its offset, copy, reveal and close, and
// buttons to step to the screenshot before and after it in the recording.
class ScreenshotPreviewView : public QDialog
{
    Q_OBJECT

public:
    ScreenshotPreviewView(ScreenshotDesktop desktop, QWidget *parent = nullptr);

    // Shows `screenshot`; the step buttons lead to `previous` and `next` where they exist.
    void showScreenshot(const NoteScreenshot &screenshot, const std::optional<NoteScreenshot> &previous,
                        const std::optional<NoteScreenshot> &next);
    // The step targets after the note's screenshots changed; the image stays as it is.
    void setNeighbours(const std::optional<NoteScreenshot> &previous,
                       const std::optional<NoteScreenshot> &next);

    const NoteScreenshot &screenshot() const { return m_screenshot; }
    enum class ImageState { loading, shown, missing };
    ImageState imageState() const { return m_imageState; }
    PaintedButton *previousButton() const { return m_previousButton; }
    PaintedButton *nextButton() const { return m_nextButton; }
    bool showsCopied() const { return m_showCopied; }
    void copyImage();

    QSize sizeHint() const override;

Q_SIGNALS:
    // A step button asks for this screenshot to be shown.
    void stepRequested(const NoteScreenshot &screenshot);

private:
    class ImageArea;
    QWidget *makeToolbar();
    void refreshCopyButton();

    ScreenshotDesktop m_desktop;
    NoteScreenshot m_screenshot;
    std::optional<NoteScreenshot> m_previous;
    std::optional<NoteScreenshot> m_next;
    ImageState m_imageState = ImageState::loading;
    bool m_showCopied = false;
    quint64 m_loadGeneration = 0;
    KitLabel *m_timeLabel = nullptr;
    PaintedButton *m_copyButton = nullptr;
    ImageArea *m_imageArea = nullptr;
    PaintedButton *m_previousButton = nullptr;
    PaintedButton *m_nextButton = nullptr;
};
