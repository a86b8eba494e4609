#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

// Thumbnails of screenshot files, shared by every tile for the life of the process, so
// scrolling a strip or reopening a note reuses them. Files are read and scaled off the main
// thread; the cache itself is used on the main thread only.
class ScreenshotImageCache
{
public:
    static constexpr int kThumbnailSize = 320;

    static ScreenshotImageCache &shared();

    // Calls `done` on the main thread with the thumbnail, or a null image when the file can't be
    // read or decoded (failures are not cached, so the next request tries again). A hit answers
    // before returning. Nothing is called once `context` is gone.
    void thumbnail(const QString &path, double size, QObject *context,
                   std::function<void(const QImage &)> done);

    // `image` scaled so its longer side is at most `maxDimension`; never enlarged, never
    // narrower than one pixel.
    static QImage resizeImage(const QImage &image, double maxDimension);
    static QString key(const QString &path, double size);

    void clear() { m_cache.clear(); }

private:
    ScreenshotImageCache();

    // Thumbnails are counted by their bytes; about 200 of 320-pixel screenshots fit.
    QCache<QString, QImage> m_cache;
};
