#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QMimeData;

// One picture offered by a paste or a drop: encoded image data, a decoded image, or a file
// that may hold one. Loading decodes it away from the main thread.
struct ImageSource
{
    QByteArray data;  // encoded image bytes (PNG, TIFF, ...)
    QImage image;     // already decoded by the clipboard
    QString filePath; // a local file dropped or pasted

    // The pictures a paste or drop carries: its image data when it has any, else one per
    // local file.
    // Empty when it carries neither (text is then the editor's to insert).
    static QList<ImageSource> fromMimeData(const QMimeData &mime);
    // Whether the data offers pictures at all: what the editor hands to the pane.
    static bool offersImages(const QMimeData &mime);

    // The decoded image, or a null image when the data or the file is no image.
    QCoro::Task<QImage> load() const;
};
