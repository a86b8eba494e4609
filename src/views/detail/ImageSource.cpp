/*
 * Turns paste or drop data into image sources and decodes them. Local file URLs win over any image
 * data on offer; otherwise the bytes of the first image MIME format are taken, falling back to the
 * image the data decodes itself. Loading decodes a copy of the source on a pool thread and resumes
 * the coroutine with the result.
 */
#include "views/detail/ImageSource.h"

#include "services/capture/ScreenshotService.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>
#include <QUrl>

#include <qcoro/qcorofuture.h>

namespace {

QStringList localFiles(const QMimeData &mime)
{
    QStringList files;
    if (!mime.hasUrls())
        return files;
    // URLs that are not local files are skipped, so data with only such links gives no files.
    for (const QUrl &url : mime.urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The first image format on offer: the generic image type first, then PNG and TIFF.
QString imageFormat(const QMimeData &mime)
{
    for (const QString &format : mime.formats()) {
        if (format.startsWith(QLatin1String("image/")))
            return format;
    }
    return QString();
}

// A picture larger than a note keeps is scaled down while it is decoded: read whole, a photo
// of tens of megapixels is refused by the decoder's memory limit.
QImage decode(const ImageSource &source)
{
    // Tried in order: an image already decoded, then the file, then the encoded bytes.
    if (!source.image.isNull())
        return source.image;
    if (!source.filePath.isEmpty()) {
        QImageReader reader(source.filePath);
        return ScreenshotService::readPicture(reader);
    }
    QBuffer buffer;
    buffer.setData(source.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ScreenshotService::readPicture(reader);
}

} // namespace

QList<ImageSource> ImageSource::fromMimeData(const QMimeData &mime)
{
    QList<ImageSource> sources;
    const QStringList files = localFiles(mime);
    for (const QString &file : files)
        sources.append(ImageSource{{}, {}, file});
    if (!sources.isEmpty())
        return sources;
    const QString format = imageFormat(mime);
    if (!format.isEmpty()) {
        // The encoded bytes are preferred, keeping the picture in its own format; an empty payload
        // falls back to the decoded image.
        const QByteArray bytes = mime.data(format);
        if (!bytes.isEmpty())
            sources.append(ImageSource{bytes, {}, {}});
        else if (mime.hasImage())
            sources.append(ImageSource{{}, qvariant_cast<QImage>(mime.imageData()), {}});
    } else if (mime.hasImage()) {
        sources.append(ImageSource{{}, qvariant_cast<QImage>(mime.imageData()), {}});
    }
    return sources;
}

bool ImageSource::offersImages(const QMimeData &mime)
{
    return !localFiles(mime).isEmpty() || mime.hasImage() || !imageFormat(mime).isEmpty();
}

QCoro::Task<QImage> ImageSource::load() const
{
    // The worker decodes a copy, so it reads nothing through this object while the coroutine
    // waits.
    const ImageSource copy = *this;
    QFuture<QImage> decoding = QtConcurrent::run([copy] { return decode(copy); });
    QImage image = co_await decoding;
    co_return image;
}
