#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

std::optional<QString> QtClipboard::text()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

std::unique_ptr<QMimeData> QtClipboard::snapshot()
{
    const QMimeData *source = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!source)
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    const bool hasImage = source->hasImage();
    if (hasImage) {
        // One decoded image stands for every image/* format: Qt offers them all again from it,
        // and the owner is not asked to encode the picture once per format.
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull())
            copy->setImageData(image);
    }
    for (const QString &format : source->formats()) {
        if (hasImage &&
            (format.startsWith(QLatin1String("image/")) || format == QLatin1String("application/x-qt-image")))
            continue;
        // Bare X11 targets are the selection protocol's own (TARGETS, MULTIPLE, TIMESTAMP...) or
        // server resources of the old owner (BITMAP, PIXMAP); offering them again would answer
        // for the protocol with stale data. The data itself is in the MIME formats.
        if (!format.contains(QLatin1Char('/')))
            continue;
        const QByteArray bytes = source->data(format);
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    if (copy->formats().isEmpty())
        return nullptr;
    return copy;
}

void QtClipboard::restore(std::unique_ptr<QMimeData> data)
{
    if (data)
        QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    else
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

void QtClipboard::setImage(const QImage &image)
{
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

std::optional<QString> QtClipboard::selectionText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return std::nullopt;
    const QMimeData *data = clipboard->mimeData(QClipboard::Selection);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void QtClipboard::setSelectionText(const std::optional<QString> &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    if (text)
        clipboard->setText(*text, QClipboard::Selection);
    else
        clipboard->clear(QClipboard::Selection);
}
