#include "views/common/SymbolIcon.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {

// Symbol names as the layouts give them, and the closest icon of the freedesktop naming
// specification in Adwaita's symbolic set.
const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char *, const char *> rows[] = {
            // Recording and audio
            {"mic.fill", "audio-input-microphone-symbolic"},
            {"mic.slash.fill", "microphone-disabled-symbolic"},
            {"waveform.and.mic", "audio-input-microphone-symbolic"},
            {"record.circle.fill", "media-record-symbolic"},
            {"stop.circle.fill", "media-playback-stop-symbolic"},
            {"play.fill", "media-playback-start-symbolic"},
            {"pause.fill", "media-playback-pause-symbolic"},
            {"speaker.wave.2.fill", "audio-volume-high-symbolic"},
            {"timer", "alarm-symbolic"},
            {"clock.fill", "alarm-symbolic"},
            // Categories
            {"lightbulb.fill", "dialog-information-symbolic"},
            {"checkmark.circle.fill", "emblem-ok-symbolic"},
            {"calendar", "x-office-calendar-symbolic"},
            {"book.closed.fill", "accessories-dictionary-symbolic"},
            {"paperclip", "mail-attachment-symbolic"},
            {"tray.fill", "mail-unread-symbolic"},
            {"tray.2.fill", "mail-read-symbolic"},
            {"tag.fill", "bookmark-new-symbolic"},
            {"star.fill", "starred-symbolic"},
            {"star", "starred-symbolic"},
            {"bookmark", "user-bookmarks-symbolic"},
            {"person", "avatar-default-symbolic"},
            {"tag", "bookmark-new-symbolic"},
            {"lightbulb", "dialog-information-symbolic"},
            {"hammer", "applications-engineering-symbolic"},
            {"terminal", "utilities-terminal-symbolic"},
            {"safari", "web-browser-symbolic"},
            {"heart.fill", "emote-love-symbolic"},
            {"flag.fill", "mail-mark-important-symbolic"},
            {"bookmark.fill", "user-bookmarks-symbolic"},
            {"briefcase.fill", "applications-engineering-symbolic"},
            {"house.fill", "go-home-symbolic"},
            {"leaf.fill", "emoji-nature-symbolic"},
            {"bell.fill", "alarm-symbolic"},
            {"person.fill", "avatar-default-symbolic"},
            {"folder", "folder-symbolic"},
            {"folder.fill", "folder-symbolic"},
            {"archivebox.fill", "package-x-generic-symbolic"},
            {"globe", "web-browser-symbolic"},
            {"cpu", "computer-symbolic"},
            {"externaldrive", "drive-harddisk-symbolic"},
            {"keyboard", "input-keyboard-symbolic"},
            {"command", "preferences-desktop-keyboard-shortcuts-symbolic"},
            // Navigation and actions
            {"square.grid.2x2.fill", "view-grid-symbolic"},
            {"gearshape", "emblem-system-symbolic"},
            {"magnifyingglass", "edit-find-symbolic"},
            {"line.3.horizontal.decrease.circle", "view-sort-descending-symbolic"},
            {"rectangle.stack.badge.plus", "list-add-symbolic"},
            {"trash", "user-trash-symbolic"},
            {"pencil", "document-edit-symbolic"},
            {"doc.on.clipboard", "edit-paste-symbolic"},
            {"doc.on.doc", "edit-copy-symbolic"},
            {"doc.text", "text-x-generic-symbolic"},
            {"doc.richtext", "format-text-rich-symbolic"},
            {"doc.plaintext", "format-text-plaintext-symbolic"},
            {"text.alignleft", "format-justify-left-symbolic"},
            {"list.bullet", "view-list-bullet-symbolic"},
            {"list.number", "view-list-ordered-symbolic"},
            {"list.bullet.rectangle", "view-list-symbolic"},
            {"chart.bar.fill", "power-profile-balanced-symbolic"},
            {"square.and.arrow.up", "send-to-symbolic"},
            {"arrow.down.doc", "document-save-symbolic"},
            {"arrow.down.circle.fill", "folder-download-symbolic"},
            {"arrow.up.right", "go-jump-symbolic"},
            {"arrow.uturn.backward", "edit-undo-symbolic"},
            {"arrow.uturn.forward", "edit-redo-symbolic"},
            {"arrow.counterclockwise", "view-refresh-symbolic"},
            {"arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic"},
            {"wand.and.stars", "starred-symbolic"},
            {"camera", "camera-photo-symbolic"},
            {"camera.fill", "camera-photo-symbolic"},
            {"photo", "image-x-generic-symbolic"},
            {"rectangle.on.rectangle", "view-dual-symbolic"},
            {"macwindow.badge.plus", "window-new-symbolic"},
            {"timeline.selection", "selection-mode-symbolic"},
            {"cursorarrow.click.2", "input-mouse-symbolic"},
            {"cursorarrow.motionlines", "input-mouse-symbolic"},
            {"macwindow", "window-new-symbolic"},
            {"lock.fill", "system-lock-screen-symbolic"},
            {"lock.open.display", "changes-allow-symbolic"},
            {"eye.fill", "view-reveal-symbolic"},
            {"icloud.slash", "network-offline-symbolic"},
            {"checkmark.seal.fill", "emblem-default-symbolic"},
            {"checkmark.bubble", "chat-message-new-symbolic"},
            {"bubble.left.and.bubble.right", "chat-message-new-symbolic"},
            {"exclamationmark.triangle", "dialog-warning-symbolic"},
            {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
            {"circle.lefthalf.filled", "display-brightness-symbolic"},
            {"circle.slash", "action-unavailable-symbolic"},
            {"plus.circle", "list-add-symbolic"},
            {"plus.circle.fill", "list-add-symbolic"},
            {"xmark.circle", "window-close-symbolic"},
            {"xmark.circle.fill", "window-close-symbolic"},
            {"chevron.down", "pan-down-symbolic"},
            {"chevron.left", "pan-start-symbolic"},
            // The detail pane's menus and tasks.
            {"sparkles", "star-new-symbolic"},
            {"circle", "radio-symbolic"},
            {"checklist", "checkbox-checked-symbolic"},
            {"envelope", "mail-send-symbolic"},
            {"doc", "x-office-document-symbolic"},
            {"display", "video-display-symbolic"},
            {"macwindow", "window-maximize-symbolic"},
            {"crop", "edit-select-symbolic"},
        };
        QHash<QString, QString> result;
        for (const auto &[symbol, icon] : rows)
            result.insert(QString::fromLatin1(symbol), QString::fromLatin1(icon));
        return result;
    }();
    return table;
}

// Shapes simple enough to draw exactly, so they do not depend on the theme's idea of them.
enum class DrawnShape {
    none,
    checkmark,
    xmark,
    plus,
    chevronRight,
    ellipsisCircle,
    waveform,
    waveformSlash,
    dot
};

DrawnShape drawnShape(const QString &symbolName)
{
    static const QHash<QString, DrawnShape> shapes = {
        {QStringLiteral("checkmark"), DrawnShape::checkmark},
        {QStringLiteral("xmark"), DrawnShape::xmark},
        {QStringLiteral("plus"), DrawnShape::plus},
        {QStringLiteral("chevron.right"), DrawnShape::chevronRight},
        {QStringLiteral("ellipsis.circle"), DrawnShape::ellipsisCircle},
        {QStringLiteral("waveform"), DrawnShape::waveform},
        {QStringLiteral("waveform.slash"), DrawnShape::waveformSlash},
    };
    return shapes.value(symbolName, DrawnShape::none);
}

void drawShape(QPainter &painter, DrawnShape shape, const QRectF &box, const QColor &color)
{
    const qreal side = box.width();
    const qreal stroke = qMax(1.2, side * 0.14);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * side, box.top() + y * side); };
    switch (shape) {
    case DrawnShape::checkmark: {
        QPainterPath path(at(0.16, 0.54));
        path.lineTo(at(0.40, 0.78));
        path.lineTo(at(0.86, 0.24));
        painter.drawPath(path);
        break;
    }
    case DrawnShape::xmark:
        painter.drawLine(at(0.22, 0.22), at(0.78, 0.78));
        painter.drawLine(at(0.78, 0.22), at(0.22, 0.78));
        break;
    case DrawnShape::plus:
        painter.drawLine(at(0.5, 0.15), at(0.5, 0.85));
        painter.drawLine(at(0.15, 0.5), at(0.85, 0.5));
        break;
    case DrawnShape::chevronRight: {
        QPainterPath path(at(0.34, 0.14));
        path.lineTo(at(0.70, 0.5));
        path.lineTo(at(0.34, 0.86));
        painter.drawPath(path);
        break;
    }
    case DrawnShape::ellipsisCircle: {
        painter.setPen(QPen(color, qMax(1.0, side * 0.08)));
        painter.drawEllipse(box.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal dot = side * 0.13;
        for (const qreal x : {0.30, 0.5, 0.70})
            painter.drawEllipse(at(x, 0.5), dot / 2, dot / 2);
        break;
    }
    case DrawnShape::waveform:
    case DrawnShape::waveformSlash: {
        // Seven bars of a sound wave, tallest in the middle.
        const qreal heights[] = {0.22, 0.46, 0.74, 0.92, 0.62, 0.40, 0.2};
        pen.setWidthF(qMax(1.0, side * 0.09));
        painter.setPen(pen);
        for (int i = 0; i < 7; ++i) {
            const qreal x = 0.14 + i * 0.12;
            painter.drawLine(at(x, 0.5 - heights[i] / 2), at(x, 0.5 + heights[i] / 2));
        }
        if (shape == DrawnShape::waveformSlash)
            painter.drawLine(at(0.1, 0.1), at(0.9, 0.9));
        break;
    }
    case DrawnShape::dot:
    case DrawnShape::none:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box.center(), side * 0.28, side * 0.28);
        break;
    }
}

QPixmap tinted(const QPixmap &source, const QColor &color)
{
    QPixmap result(source.size());
    result.setDevicePixelRatio(source.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.drawPixmap(0, 0, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), source.size()), color);
    return result;
}

// The symbol at the colour's own opacity, applied to the whole so crossing strokes stay even.
QPixmap withOpacity(const QPixmap &opaque, qreal opacity)
{
    QPixmap result(opaque.size());
    result.setDevicePixelRatio(opaque.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, opaque);
    return result;
}

QPixmap renderSymbol(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    const int devicePixels = qCeil(pixelSize * devicePixelRatio);
    const QColor opaque(color.red(), color.green(), color.blue());
    const DrawnShape shape = drawnShape(symbolName);
    if (shape == DrawnShape::none) {
        const QString iconName = symbolTable().value(symbolName);
        const QIcon icon = iconName.isEmpty() ? QIcon() : QIcon::fromTheme(iconName);
        if (!icon.isNull()) {
            QPixmap source = icon.pixmap(QSize(devicePixels, devicePixels));
            if (!source.isNull()) {
                source.setDevicePixelRatio(devicePixelRatio);
                return tinted(source, opaque);
            }
        }
    }
    QPixmap drawn(devicePixels, devicePixels);
    drawn.setDevicePixelRatio(devicePixelRatio);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    drawShape(painter, shape == DrawnShape::none ? DrawnShape::dot : shape,
              QRectF(0, 0, pixelSize, pixelSize), opaque);
    return drawn;
}

} // namespace

namespace SymbolIcon {

QString themeIconName(const QString &symbolName)
{
    return symbolTable().value(symbolName);
}

bool isDrawn(const QString &symbolName)
{
    return drawnShape(symbolName) != DrawnShape::none || !symbolTable().contains(symbolName);
}

int pixelSizeForFont(qreal fontPixelSize)
{
    // The symbols of the layouts are a little taller than the capitals of their font size.
    return qMax(8, qRound(fontPixelSize * 1.15));
}

QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    // Rows repaint often; each tinted symbol is made once per size, colour and scale.
    static QHash<QString, QPixmap> cache;
    const QString key = symbolName + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|') +
        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap result = renderSymbol(symbolName, pixelSize, color, devicePixelRatio);
    if (color.alpha() != 255)
        result = withOpacity(result, color.alphaF());
    cache.insert(key, result);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, int pixelSize,
           const QColor &color)
{
    const QPixmap symbol = pixmap(symbolName, pixelSize, color, painter.device()->devicePixelRatioF());
    const QRectF target(rect.center().x() - pixelSize / 2.0, rect.center().y() - pixelSize / 2.0, pixelSize,
                        pixelSize);
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}

} // namespace SymbolIcon
