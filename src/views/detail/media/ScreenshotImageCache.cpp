/*
 * Process-wide thumbnail cache. thumbnail answers from a QCache keyed by path and size, or reads
 * and scales the file on the Qt thread pool. Back on the calling thread, it stores a good result
 * and hands the image to the caller if the caller's context still exists.
 */
#include "views/detail/media/ScreenshotImageCache.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {
// Each entry's cost is its byte size, so about 64 MiB of pixels are held before QCache evicts the
// least recently used.
constexpr qsizetype kCacheBytes = 64 * 1024 * 1024;
} // namespace

ScreenshotImageCache &ScreenshotImageCache::shared()
{
    static ScreenshotImageCache cache;
    return cache;
}

ScreenshotImageCache::ScreenshotImageCache()
    : m_cache(kCacheBytes)
{
}

QString ScreenshotImageCache::key(const QString &path, double size)
{
    // The size is truncated to whole pixels: key("a.png", 320.0) is "a.png-320", and 320.7 shares
    // that key.
    return path + QLatin1Char('-') + QString::number(qint64(size));
}

QImage ScreenshotImageCache::resizeImage(const QImage &image, double maxDimension)
{
    const double width = image.width();
    const double height = image.height();
    const double longest = width <= height ? height : width;
    // 1600×900 with maxDimension 320 gives scale 0.2 and 320×180. A null image has longest 0, so
    // scale 1 and a size clamped up to 1×1.
    const double scale = longest > 0 ? std::min(maxDimension / longest, 1.0) : 1.0;
    const QSize size(int(std::lround(std::max(width * scale, 1.0))),
                     int(std::lround(std::max(height * scale, 1.0))));
    if (image.isNull())
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ScreenshotImageCache::thumbnail(const QString &path, double size, QObject *context,
                                     std::function<void(const QImage &)> done)
{
    const QString cacheKey = key(path, size);
    if (const QImage *hit = m_cache.object(cacheKey)) {
        done(*hit);
        return;
    }
    auto *watcher = new QFutureWatcher<QImage>();
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, watcher,
                     [this, watcher, guard, cacheKey, done] {
                         const QImage image = watcher->result();
                         watcher->deleteLater();
                         // Only decoded images are stored; a null result is still passed to done.
                         if (!image.isNull()) {
                             auto *stored = new QImage(image);
                             m_cache.insert(cacheKey, stored, qsizetype(stored->sizeInBytes()));
                         }
                         if (guard)
                             done(image);
                     });
    watcher->setFuture(QtConcurrent::run([path, size] {
        const QImage full(path);
        return full.isNull() ? QImage() : resizeImage(full, size);
    }));
}
