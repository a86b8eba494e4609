#pragma once

#include "platform/ScreenCaptureTool.h"
#include "services/capture/ScreenshotError.h"
#include "services/capture/ScreenshotMode.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class PermissionsBackend;
class QImageReader;
class QTemporaryDir;

struct ScreenshotResult
{
    QImage image;
    std::optional<ScreenshotError> error; // set when there is no image
};

struct ScreenshotSaveResult
{
    QStringList paths; // the written files, in the order of the images
    std::optional<ScreenshotError> error;
};

// Takes screenshots through the desktop's screenshot tool and stores a note's screenshots
// as PNG files in "screenshots/" under the data folder, named after the note.
class ScreenshotService
{
public:
    // Neither object is owned; both must outlive the service and every capture it runs.
    ScreenshotService(ScreenCaptureTool *tool, PermissionsBackend *permissions);
    // Ends the captures still under way, as endCaptures does.
    ~ScreenshotService();
    Q_DISABLE_COPY_MOVE(ScreenshotService)

    QCoro::Task<ScreenshotResult> capture(ScreenshotMode mode);
    // The whole screen; needs screen-capture access, and asks nobody for it.
    QCoro::Task<ScreenshotResult> captureScreen();
    // A window the user clicks, or a region the user draws; Escape gives `cancelled`.
    QCoro::Task<ScreenshotResult> captureInteractive(bool windowOnly);
    // Gives up every interactive capture that waits for the user: each fails with `cancelled`.
    void cancelInteractive();
    // Whether Escape gives up the interactive captures that wait now (another program may hold
    // it; a right click always does). Known as soon as the capture has been called.
    bool escapeCancelsInteractive() const;
    // Ends every capture under way, as the application ends: the tool is stopped, nothing is
    // captured afterwards, and no capture folder is left, also of a capture that never resumes.
    void endCaptures();
    // Removes the capture folders that copies of the application which no longer run left
    // behind (a crash, kill -9), in the places captures use; the folders of copies that run are
    // left alone. Reads the disk: call it away from the main thread. Returns the removed paths.
    static QStringList removeCaptureFoldersLeftBehind();

    // Writes one image as the note's screenshot number `index`, replacing a file of that name.
    static ScreenshotSaveResult saveScreenshot(const QImage &image, const QUuid &noteID, int index);
    // Writes the images as the note's screenshots 0, 1, 2, ... and then removes the old
    // files that the new set did not replace. Nothing is replaced or removed unless every
    // new file could be written, so a failure keeps the old screenshots.
    static ScreenshotSaveResult saveScreenshots(const QList<QImage> &images, const QUuid &noteID,
                                                const QStringList &oldPaths);
    // The same two on a worker thread, for callers on the main thread: encoding a large
    // picture as PNG takes long enough to freeze a window.
    static QCoro::Task<ScreenshotSaveResult> saveScreenshotInBackground(QImage image, QUuid noteID,
                                                                        int index);
    static QCoro::Task<ScreenshotSaveResult> saveScreenshotsInBackground(QList<QImage> images, QUuid noteID,
                                                                         QStringList oldPaths);

    // "<UUID>.png" for index 0, "<UUID>-<index>.png" after it.
    static QString fileName(const QUuid &noteID, int index);

    // A stored screenshot keeps at most this many pixels and this long an edge: a larger
    // picture (a photo of tens of megapixels) is scaled down, keeping its proportions, since
    // it would cost the note memory and disk without showing more.
    static constexpr qint64 maxStoredPixels = 24'000'000;
    static constexpr int maxStoredEdge = 8192;
    // The size a picture of `size` is stored at.
    static QSize storedSize(QSize size);
    // Decodes a picture to attach, already at its stored size: a picture too large for the
    // decoder's memory limit is scaled down while it is read rather than refused. A null
    // image when the data is no picture or is damaged.
    static QImage readPicture(QImageReader &reader);

private:
    QCoro::Task<ScreenshotResult> runTool(ScreenCaptureTool::Selection selection,
                                          ScreenshotError::Code missingImage);

    ScreenCaptureTool *m_tool;
    PermissionsBackend *m_permissions;
    // The capture folders in use; shared with the captures, which may outlive the service.
    std::shared_ptr<QList<QTemporaryDir *>> m_foldersInUse = std::make_shared<QList<QTemporaryDir *>>();
};
