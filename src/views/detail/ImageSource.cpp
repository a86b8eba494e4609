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
    for (const QUrl &url : mime.urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// The image format to read: PNG, then TIFF, then any other image type on offer.
QString imageFormat(const QMimeData &mime)
{
    const QStringList formats = mime.formats();
    for (const QLatin1String preferred : {QLatin1String("image/png"), QLatin1String("image/tiff")}) {
        if (formats.contains(preferred))
            return preferred;
    }
    for (const QString &format : formats) {
        if (format.startsWith(QLatin1String("image/")))
            return format;
    }
    return QString();
}

// A picture larger than a note keeps is scaled down while it is decoded: read whole, a photo
// of tens of megapixels is refused by the decoder's memory limit.
QImage decode(const ImageSource &source)
{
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
    // Image data first, then files: a picture copied from a browser or a viewer often comes
    // with a link to where it came from, and the picture is what was meant.
    const QString format = imageFormat(mime);
    const QByteArray bytes = format.isEmpty() ? QByteArray() : mime.data(format);
    if (!bytes.isEmpty())
        return {ImageSource{bytes, {}, {}}};
    if (mime.hasImage())
        return {ImageSource{{}, qvariant_cast<QImage>(mime.imageData()), {}}};
    QList<ImageSource> sources;
    for (const QString &file : localFiles(mime))
        sources.append(ImageSource{{}, {}, file});
    return sources;
}

bool ImageSource::offersImages(const QMimeData &mime)
{
    return !localFiles(mime).isEmpty() || mime.hasImage() || !imageFormat(mime).isEmpty();
}

QCoro::Task<QImage> ImageSource::load() const
{
    const ImageSource copy = *this;
    QFuture<QImage> decoding = QtConcurrent::run([copy] { return decode(copy); });
    QImage image = co_await decoding;
    co_return image;
}
