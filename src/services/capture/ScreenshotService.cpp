/*
 * Takes screenshots by letting the screen-capture tool write a PNG into a private folder made for
 * each capture, decoding it on a worker thread and deleting the file afterwards; the shared list
 * of folders in use lets endCaptures remove the folders of captures that never resume. Decoded and
 * stored pictures are scaled down to storedSize. A note's screenshots are written through
 * QSaveFile, and removeCaptureFoldersLeftBehind finds folders of processes that no longer run by
 * the process id in their name.
 */
#include "services/capture/ScreenshotService.h"

#include "model/AppPaths.h"
#include "model/PrivateFiles.h"
#include "platform/PermissionsBackend.h"

#include <QBuffer>
#include <QCoreApplication>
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

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A capture folder is named after the process that made it, "vellicot-capture-<pid>-XXXXXX",
// so that one left by a copy that no longer runs can be told from one in use.
const QString captureFolderPrefix = QStringLiteral("vellicot-capture-");
constexpr qsizetype uniquePartLength = 6;

// The places the tool's output lands in, in the order they are tried: the runtime folder where
// the session has one (only this user can enter it), else the temporary folder.
QStringList captureFolderPlaces()
{
    QStringList places;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        places.append(runtime);
    places.append(QDir::tempPath());
    return places;
}

// QTemporaryDir creates its folder with mode 0700.
std::unique_ptr<QTemporaryDir> makePrivateCaptureFolder()
{
    const QString name =
        captureFolderPrefix + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
    for (const QString &place : captureFolderPlaces()) {
        auto dir = std::make_unique<QTemporaryDir>(place + QLatin1Char('/') + name);
        // A place where the folder cannot be made is skipped; nullptr comes only when every place
        // fails, which runTool reports as fileError.
        if (dir->isValid())
            return dir;
    }
    return nullptr;
}

bool asciiDigits(const QString &text)
{
    return !text.isEmpty() &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool asciiLettersAndDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// The process id in the name of a capture folder, when the name is exactly of the pattern.
std::optional<pid_t> captureFolderOwner(const QString &name)
{
    if (!name.startsWith(captureFolderPrefix))
        return std::nullopt;
    // For a remainder such as "1234-aB3xZ9" the parts are 1234 and aB3xZ9; an extra dash gives
    // three parts and the name is rejected.
    const QStringList parts = name.mid(captureFolderPrefix.size()).split(QLatin1Char('-'));
    if (parts.size() != 2 || !asciiDigits(parts[0]) || parts[1].size() != uniquePartLength ||
        !asciiLettersAndDigits(parts[1]))
        return std::nullopt;
    bool ok = false;
    const qlonglong pid = parts[0].toLongLong(&ok);
    // Digits alone may still overflow pid_t or be zero, and a pid of zero or less would make kill
    // address a group of processes, so such names are refused.
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return pid_t(pid);
}

bool processRuns(pid_t pid)
{
    // Signal 0 sends nothing and only checks the process; any failure other than ESRCH, such as
    // EPERM for another user's process, counts as running, so a folder is kept when in doubt.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// A folder of this user's own, not a link to one.
bool ownFolder(const QString &path)
{
    struct stat info;
    // lstat does not follow links, so a link to a folder is not a directory here and is skipped,
    // as is a folder of another user.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid();
}

std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    // An image that fits storedSize is saved as it is; a larger one is scaled smoothly, e.g.
    // 8000×6000 to 5656×4242.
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
    // region, and any value outside the three, leave the switch and reach the last line.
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

ScreenshotService::~ScreenshotService()
{
    endCaptures();
}

void ScreenshotService::cancelInteractive()
{
    m_tool->cancelSelection();
}

bool ScreenshotService::escapeCancelsInteractive() const
{
    return m_tool->escapeCancelsSelection();
}

void ScreenshotService::endCaptures()
{
    // Stopped first, so no tool is still writing into the folders removed below.
    m_tool->endAll();
    // A capture that was reading its picture waits for the event loop, which may never run
    // again: its folder goes now.
    for (QTemporaryDir *folder : std::as_const(*m_foldersInUse))
        folder->remove();
    m_foldersInUse->clear();
}

QStringList ScreenshotService::removeCaptureFoldersLeftBehind()
{
    QStringList removed;
    for (const QString &place : captureFolderPlaces()) {
        const QStringList names = QDir(place).entryList({captureFolderPrefix + QLatin1Char('*')},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const std::optional<pid_t> owner = captureFolderOwner(name);
            const QString path = place + QLatin1Char('/') + name;
            // Skipped: names not exactly of the pattern, folders of running processes (this one's
            // included), and anything that is not a real folder of this user.
            if (!owner || processRuns(*owner) || !ownFolder(path))
                continue;
            if (QDir(path).removeRecursively())
                removed.append(path);
        }
    }
    return removed;
}

QCoro::Task<ScreenshotResult> ScreenshotService::runTool(ScreenCaptureTool::Selection selection,
                                                         ScreenshotError::Code missingImage)
{
    // The folder lives in the coroutine frame and QTemporaryDir removes it when the frame ends;
    // when no folder can be made, no tool is started.
    const std::unique_ptr<QTemporaryDir> folder = makePrivateCaptureFolder();
    if (!folder)
        co_return ScreenshotResult{{}, ScreenshotError{ScreenshotError::Code::fileError, {}}};
    const QString path = folder->filePath(QStringLiteral("vellicot-") +
                                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                          QStringLiteral(".png"));
    // Copied so the list outlives the service: a capture that resumes after the service is gone
    // still finds the list to remove itself from.
    const std::shared_ptr<QList<QTemporaryDir *>> foldersInUse = m_foldersInUse;
    foldersInUse->append(folder.get());

    const ScreenCaptureTool::Outcome outcome = co_await m_tool->capture(selection, path);

    QImage image;
    // Only a launched tool that finished in time with exit code 0 is read; otherwise image stays
    // null.
    if (outcome.launched && !outcome.timedOut && outcome.exitCode == 0) {
        // Read and decoded away from the main thread: a capture of several screens is large.
        QFuture<QImage> reading = QtConcurrent::run([path] {
            QImageReader reader(path, "PNG");
            return readPicture(reader);
        });
        image = co_await reading;
    }
    // The file and the list entry go whether or not reading succeeded; the folder itself goes when
    // folder is destroyed as the coroutine ends.
    QFile::remove(path);
    foldersInUse->removeOne(folder.get());

    // A launch failure comes first and carries the tool's error text; every other miss, a timeout,
    // a non-zero exit or undecodable data, gives missingImage: captureFailure for the full screen,
    // cancelled for the interactive modes.
    if (!outcome.launched)
        co_return ScreenshotResult{{},
                                   ScreenshotError{ScreenshotError::Code::launchFailed, outcome.errorText}};
    if (image.isNull())
        co_return ScreenshotResult{{}, ScreenshotError{missingImage, {}}};
    co_return ScreenshotResult{image, std::nullopt};
}

QString ScreenshotService::fileName(const QUuid &noteID, int index)
{
    // E.g. index 0 gives "<UUID>.png" and index 2 "<UUID>-2.png", the UUID in upper case without
    // braces.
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
    // The edge limit then applies to the already scaled edge: 10000×1000 passes the pixel limit,
    // but its edge gives scale 0.8192, so 8192×819.
    if (edge * scale > maxStoredEdge)
        scale = double(maxStoredEdge) / edge;
    if (scale >= 1.0)
        return size;
    // Truncated toward zero, with at least one pixel per edge so a very thin picture never becomes
    // empty.
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
}

QImage ScreenshotService::readPicture(QImageReader &reader)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A reader that cannot report a size before decoding gives an invalid size, and the picture is
    // then read at full size.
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
    // Encoded before any file is opened, so an encoding failure leaves the existing file
    // untouched.
    const std::optional<QByteArray> png = encodePng(image);
    if (!png)
        return {{}, ScreenshotError{ScreenshotError::Code::encodingFailed, {}}};
    const QString path = directory + QLatin1Char('/') + fileName(noteID, index);
    // Written aside and renamed over, so a failed write never damages an existing file.
    QSaveFile file(path);
    // A short write counts as a failure too; a QSaveFile that is never committed discards its
    // temporary file, so the old file stays.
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
    // The open QSaveFiles are held here until all are written; on an early return their
    // destructors discard every uncommitted temporary file.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        paths.append(directory + QLatin1Char('/') + fileName(noteID, int(i)));
        auto file = std::make_unique<QSaveFile>(paths.last());
        // flush pushes the data into each temporary file before any commit, so write errors
        // surface while nothing has been replaced yet.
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
    // Compared in normalised form, so an old path spelled differently but naming a new file is
    // kept; e.g. an old ID-2.png is removed when only ID.png and ID-1.png are written. With no
    // images at all, every non-empty old path is removed.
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
    // The lambda captures its arguments by value, so the worker holds its own copies; the static
    // save uses no member of a service.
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
