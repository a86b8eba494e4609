#include "services/capture/ScreenshotService.h"

#include "model/AppPaths.h"
#include "model/PrivateFiles.h"
#include "platform/PermissionsBackend.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <QTemporaryDir>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tool's output lands in a folder only this user can enter: the runtime folder where
// the session has one, else a private folder in the temporary folder.
std::unique_ptr<QTemporaryDir> makePrivateCaptureFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        auto dir = std::make_unique<QTemporaryDir>(runtime + QStringLiteral("/vellicot-capture-XXXXXX"));
        if (dir->isValid())
            return dir;
    }
    // QTemporaryDir creates its folder with mode 0700.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vellicot-capture-XXXXXX"));
    if (dir->isValid())
        return dir;
    return nullptr;
}

std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QSize size = ScreenshotService::storedSize(image.size());
    const QImage stored =
        size == image.size() ? image : image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "PNG"))
        return std::nullopt;
    return data;
}

QString normalised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

ScreenshotService::ScreenshotService(ScreenCaptureTool *tool, PermissionsBackend *permissions)
    : m_tool(tool)
    , m_permissions(permissions)
{
}

QCoro::Task<ScreenshotResult> ScreenshotService::capture(ScreenshotMode mode)
{
    switch (mode) {
    case ScreenshotMode::fullScreen:
        co_return co_await captureScreen();
    case ScreenshotMode::window:
        co_return co_await captureInteractive(true);
    case ScreenshotMode::region:
        break;
    }
    co_return co_await captureInteractive(false);
}

QCoro::Task<ScreenshotResult> ScreenshotService::captureScreen()
{
    if (!m_permissions->preflightScreenCapture())
        co_return ScreenshotResult{{}, ScreenshotError{ScreenshotError::Code::permissionDenied, {}}};
    co_return co_await runTool(ScreenCaptureTool::Selection::fullScreen,
                               ScreenshotError::Code::captureFailure);
}

QCoro::Task<ScreenshotResult> ScreenshotService::captureInteractive(bool windowOnly)
{
    // No access check: the interactive modes are the user's own explicit choice.
    co_return co_await runTool(windowOnly ? ScreenCaptureTool::Selection::window
                                          : ScreenCaptureTool::Selection::region,
                               ScreenshotError::Code::cancelled);
}

void ScreenshotService::cancelInteractive()
{
    m_tool->cancelSelection();
}

QCoro::Task<ScreenshotResult> ScreenshotService::runTool(ScreenCaptureTool::Selection selection,
                                                         ScreenshotError::Code missingImage)
{
    const std::unique_ptr<QTemporaryDir> folder = makePrivateCaptureFolder();
    if (!folder)
        co_return ScreenshotResult{{}, ScreenshotError{ScreenshotError::Code::fileError, {}}};
    const QString path = folder->filePath(QStringLiteral("vellicot-") +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                          QStringLiteral(".png"));

    const ScreenCaptureTool::Outcome outcome = co_await m_tool->capture(selection, path);

    QImage image;
    if (outcome.launched && !outcome.timedOut && outcome.exitCode == 0) {
        // Read and decoded away from the main thread: a capture of several screens is large.
        QFuture<QImage> reading = QtConcurrent::run([path] {
            QImageReader reader(path, "PNG");
            return readPicture(reader);
        });
        image = co_await reading;
    }
    QFile::remove(path);

    if (!outcome.launched)
        co_return ScreenshotResult{{},
                                   ScreenshotError{ScreenshotError::Code::launchFailed, outcome.errorText}};
    if (image.isNull())
        co_return ScreenshotResult{{}, ScreenshotError{missingImage, {}}};
    co_return ScreenshotResult{image, std::nullopt};
}

QString ScreenshotService::fileName(const QUuid &noteID, int index)
{
    const QString id = noteID.toString(QUuid::WithoutBraces).toUpper();
    if (index == 0)
        return id + QStringLiteral(".png");
    return id + QLatin1Char('-') + QString::number(index) + QStringLiteral(".png");
}

QSize ScreenshotService::storedSize(QSize size)
{
    if (size.isEmpty())
        return size;
    double scale = 1.0;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > maxStoredPixels)
        scale = std::sqrt(double(maxStoredPixels) / double(pixels));
    const int edge = qMax(size.width(), size.height());
    if (edge * scale > maxStoredEdge)
        scale = double(maxStoredEdge) / edge;
    if (scale >= 1.0)
        return size;
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}

QImage ScreenshotService::readPicture(QImageReader &reader)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        const QSize stored = storedSize(size);
        if (stored != size)
            reader.setScaledSize(stored);
    }
    return reader.read();
}

ScreenshotSaveResult ScreenshotService::saveScreenshot(const QImage &image, const QUuid &noteID, int index)
{
    const QString directory = AppPaths::screenshotsDirectory();
    if (!PrivateFiles::makeFolder(QFileInfo(directory).absolutePath()) ||
        !PrivateFiles::makeFolder(directory))
        return {{}, ScreenshotError{ScreenshotError::Code::fileError, {}}};
    const std::optional<QByteArray> png = encodePng(image);
    if (!png)
        return {{}, ScreenshotError{ScreenshotError::Code::encodingFailed, {}}};
    const QString path = directory + QLatin1Char('/') + fileName(noteID, index);
    // Written aside and renamed over, so a failed write never damages an existing file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit())
        return {{}, ScreenshotError{ScreenshotError::Code::fileError, file.errorString()}};
    PrivateFiles::restrictFile(path);
    return {{path}, std::nullopt};
}

ScreenshotSaveResult ScreenshotService::saveScreenshots(const QList<QImage> &images, const QUuid &noteID,
                                                        const QStringList &oldPaths)
{
    const QString directory = AppPaths::screenshotsDirectory();
    if (!PrivateFiles::makeFolder(QFileInfo(directory).absolutePath()) ||
        !PrivateFiles::makeFolder(directory))
        return {{}, ScreenshotError{ScreenshotError::Code::fileError, {}}};

    QList<QByteArray> pngs;
    for (const QImage &image : images) {
        const std::optional<QByteArray> png = encodePng(image);
        if (!png)
            return {{}, ScreenshotError{ScreenshotError::Code::encodingFailed, {}}};
        pngs.append(*png);
    }

    // Every new file is written in full beside its final name before any is put in place.
    QStringList paths;
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        paths.append(directory + QLatin1Char('/') + fileName(noteID, int(i)));
        auto file = std::make_unique<QSaveFile>(paths.last());
        if (!file->open(QIODevice::WriteOnly) || file->write(pngs[i]) != pngs[i].size() || !file->flush())
            return {{}, ScreenshotError{ScreenshotError::Code::fileError, file->errorString()}};
        files.push_back(std::move(file));
    }
    for (auto &file : files) {
        if (!file->commit())
            return {{}, ScreenshotError{ScreenshotError::Code::fileError, file->errorString()}};
    }
    for (const QString &path : paths)
        PrivateFiles::restrictFile(path);

    // Only now are the old files that the new set did not replace removed.
    QSet<QString> written;
    for (const QString &path : paths)
        written.insert(normalised(path));
    for (const QString &old : oldPaths) {
        if (!old.isEmpty() && !written.contains(normalised(old)))
            QFile::remove(old);
    }
    return {paths, std::nullopt};
}

QCoro::Task<ScreenshotSaveResult> ScreenshotService::saveScreenshotInBackground(QImage image, QUuid noteID,
                                                                                int index)
{
    QFuture<ScreenshotSaveResult> saving =
        QtConcurrent::run([image, noteID, index] { return saveScreenshot(image, noteID, index); });
    ScreenshotSaveResult result = co_await saving;
    co_return result;
}

QCoro::Task<ScreenshotSaveResult>
ScreenshotService::saveScreenshotsInBackground(QList<QImage> images, QUuid noteID, QStringList oldPaths)
{
    QFuture<ScreenshotSaveResult> saving =
        QtConcurrent::run([images, noteID, oldPaths] { return saveScreenshots(images, noteID, oldPaths); });
    ScreenshotSaveResult result = co_await saving;
    co_return result;
}
