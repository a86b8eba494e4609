/*
 * Turns a symbol name into a single-colour pixmap of a given pixel size. renderSymbol() first
 * looks in the table of symbols drawn by code. A name not drawn there is looked up in
 * symbolTable(), loaded from the icon theme and tinted; if neither gives an image, a filled dot is
 * drawn. pixmap() caches each result by name, size, colour and device pixel ratio and applies the
 * colour's alpha to the whole image, and paint() centres it in a rect. Both tables are built once,
 * on first use.
 */
#include "views/common/SymbolIcon.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <tuple>

namespace {

// Symbol names as the layouts give them, and the closest icon of the freedesktop naming
// specification in Adwaita's symbolic set.
const QHash<QString, QString> &symbolTable()
{
    static const QHash<QString, QString> table = [] {
        // Pairs of Latin-1 literals, converted to QString below. A name that also has a drawn
        // symbol is still drawn; its row here only serves themeIconName().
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
            // The Command key is the Super key here, which no Linux keyboard marks with the
            // looped square: the keyboard itself says "a key".
            {"command", "input-keyboard-symbolic"},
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

// Symbols drawn by our own painter in a unit square (0..1 both ways), for those the theme has
// no faithful icon for: the theme's nearest icon would say something else (a sun for a half
// circle, a triangle for a chevron, a bare mark for a circled one).
struct Pen
{
    // The painter is borrowed. Pen changes only its pen, brush and, in cut(), its composition
    // mode.
    QPainter &painter;
    QColor color;
    qreal width; // in units of the square

    void stroke(const QPainterPath &path) const
    {
        // Round caps and joins round off the ends of open lines, such as the chevrons, and the
        // corners of the check.
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // No brush, so a closed path such as a circle is only outlined.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    void fill(const QPainterPath &path) const
    {
        // No pen, so the fill ends exactly at the path, without a stroke's width added.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
    }
    // Cuts the stroke of the path out of what is drawn already (a mark inside a filled shape).
    void cut(const QPainterPath &path) const
    {
        const QPainter::CompositionMode mode = painter.compositionMode();
        // Clear mode erases to transparency wherever the stroke would draw, so the mark shows what
        // lies behind the pixmap.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        stroke(path);
        // Restoring the mode lets later strokes and fills draw normally.
        painter.setCompositionMode(mode);
    }
};

// Builds an open path through the points in order: it moves to the first point and draws a line to
// each next one. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

// A circle inset from the square's edges so a stroke stays inside. The default 0.06 gives a circle
// 0.88 wide; the filled symbols use 0.02, close to the full square.
QPainterPath circle(qreal inset = 0.06)
{
    QPainterPath path;
    path.addEllipse(QRectF(inset, inset, 1 - 2 * inset, 1 - 2 * inset));
    return path;
}

QPainterPath checkPath(qreal scale = 1.0)
{
    // Scales a point about the centre (0.5, 0.5). With scale 0.62, x 0.16 becomes 0.5 - 0.34 ×
    // 0.62 ≈ 0.289.
    const auto at = [scale](qreal x, qreal y) {
        return QPointF(0.5 + (x - 0.5) * scale, 0.5 + (y - 0.5) * scale);
    };
    return polyline({at(0.16, 0.54), at(0.40, 0.78), at(0.86, 0.24)});
}

QPainterPath xPath(qreal scale = 1.0)
{
    // Ends of the two diagonals: at scale 1 they run from 0.22 to 0.78, at 0.62 from about 0.326
    // to 0.674.
    const qreal a = 0.5 - 0.28 * scale;
    const qreal b = 0.5 + 0.28 * scale;
    QPainterPath path = polyline({{a, a}, {b, b}});
    path.addPath(polyline({{b, a}, {a, b}}));
    return path;
}

QPainterPath plusPath(qreal scale = 1.0)
{
    // Arms reach 0.35 from the centre, from 0.15 to 0.85 at scale 1.
    const qreal a = 0.5 - 0.35 * scale;
    const qreal b = 0.5 + 0.35 * scale;
    QPainterPath path = polyline({{0.5, a}, {0.5, b}});
    path.addPath(polyline({{a, 0.5}, {b, 0.5}}));
    return path;
}

QPainterPath arrowDownPath(qreal scale = 1.0)
{
    const auto at = [scale](qreal x, qreal y) {
        return QPointF(0.5 + (x - 0.5) * scale, 0.5 + (y - 0.5) * scale);
    };
    // A stem from top to bottom, and a head whose point meets the stem's lower end.
    QPainterPath path = polyline({at(0.5, 0.12), at(0.5, 0.86)});
    path.addPath(polyline({at(0.2, 0.56), at(0.5, 0.86), at(0.8, 0.56)}));
    return path;
}

QPainterPath documentPath()
{
    // The outline of a page, closed by returning to its first point, with the corner between
    // (0.62, 0.08) and (0.80, 0.26) cut off.
    return polyline({{0.22, 0.08}, {0.62, 0.08}, {0.80, 0.26}, {0.80, 0.92}, {0.22, 0.92}, {0.22, 0.08}});
}

using SymbolPainter = void (*)(const Pen &);

// Symbols the code draws itself, each a function that draws in the unit square. renderSymbol()
// scales the painter so the square fills the pixmap. Lambdas without captures convert to the plain
// function pointer type.
const QHash<QString, SymbolPainter> &drawnSymbols()
{
    static const QHash<QString, SymbolPainter> symbols = {
        {QStringLiteral("checkmark"), [](const Pen &pen) { pen.stroke(checkPath()); }},
        {QStringLiteral("xmark"), [](const Pen &pen) { pen.stroke(xPath()); }},
        {QStringLiteral("plus"), [](const Pen &pen) { pen.stroke(plusPath()); }},
        {QStringLiteral("chevron.right"),
         [](const Pen &pen) {
             // Each chevron is three points with its tip in the middle: the right one's tip at x
             // 0.70, the left one's at 0.30, the down one's at y 0.70.
             pen.stroke(polyline({{0.34, 0.14}, {0.70, 0.5}, {0.34, 0.86}}));
         }},
        {QStringLiteral("chevron.left"),
         [](const Pen &pen) {
             pen.stroke(polyline({{0.66, 0.14}, {0.30, 0.5}, {0.66, 0.86}}));
         }},
        {QStringLiteral("chevron.down"),
         [](const Pen &pen) {
             pen.stroke(polyline({{0.14, 0.34}, {0.5, 0.70}, {0.86, 0.34}}));
         }},
        {QStringLiteral("ellipsis.circle"),
         [](const Pen &pen) {
             // An outlined circle with three small dots of radius 0.065 filled across its middle.
             pen.stroke(circle());
             for (const qreal x : {0.30, 0.5, 0.70}) {
                 QPainterPath dot;
                 dot.addEllipse(QPointF(x, 0.5), 0.065, 0.065);
                 pen.fill(dot);
             }
         }},
        {QStringLiteral("checkmark.circle.fill"),
         [](const Pen &pen) {
             // A filled disc with the check erased out of it, so the check shows the background;
             // the filled cross, arrow and plus below work the same way.
             pen.fill(circle(0.02));
             pen.cut(checkPath(0.62));
         }},
        {QStringLiteral("xmark.circle.fill"),
         [](const Pen &pen) {
             pen.fill(circle(0.02));
             pen.cut(xPath(0.62));
         }},
        {QStringLiteral("xmark.circle"),
         [](const Pen &pen) {
             pen.stroke(circle());
             // The outlined variants stroke the mark at scale 0.55, smaller than the 0.62 of the
             // filled ones.
             pen.stroke(xPath(0.55));
         }},
        {QStringLiteral("arrow.down.circle.fill"),
         [](const Pen &pen) {
             pen.fill(circle(0.02));
             pen.cut(arrowDownPath(0.62));
         }},
        {QStringLiteral("plus.circle.fill"),
         [](const Pen &pen) {
             pen.fill(circle(0.02));
             pen.cut(plusPath(0.62));
         }},
        {QStringLiteral("plus.circle"),
         [](const Pen &pen) {
             pen.stroke(circle());
             pen.stroke(plusPath(0.55));
         }},
        {QStringLiteral("record.circle.fill"),
         [](const Pen &pen) {
             pen.fill(circle(0.02));
             QPainterPath ring;
             // cut() strokes this circle of radius 0.30 in Clear mode, leaving a disc inside a
             // ring.
             ring.addEllipse(QPointF(0.5, 0.5), 0.30, 0.30);
             pen.cut(ring);
         }},
        {QStringLiteral("stop.circle.fill"),
         [](const Pen &pen) {
             pen.fill(circle(0.02));
             // cut() only erases a stroke, so this solid square is erased by filling it in Clear
             // mode directly; the mode is restored after.
             const QPainter::CompositionMode mode = pen.painter.compositionMode();
             pen.painter.setCompositionMode(QPainter::CompositionMode_Clear);
             QPainterPath square;
             square.addRoundedRect(QRectF(0.33, 0.33, 0.34, 0.34), 0.05, 0.05);
             pen.fill(square);
             pen.painter.setCompositionMode(mode);
         }},
        {QStringLiteral("circle.lefthalf.filled"),
         [](const Pen &pen) {
             pen.stroke(circle());
             QPainterPath half;
             half.moveTo(0.5, 0.06);
             // The arc starts at 90 degrees (the top) and sweeps 180 degrees counterclockwise to
             // the bottom. Closing it fills the left half, inside the same rect as circle().
             half.arcTo(QRectF(0.06, 0.06, 0.88, 0.88), 90, 180);
             half.closeSubpath();
             pen.fill(half);
         }},
        {QStringLiteral("timeline.selection"),
         [](const Pen &pen) {
             // A track with a selected stretch between two handles.
             pen.stroke(polyline({{0.06, 0.5}, {0.94, 0.5}}));
             QPainterPath selected;
             selected.addRoundedRect(QRectF(0.28, 0.36, 0.44, 0.28), 0.06, 0.06);
             pen.fill(selected);
             // The handles cross the track at the selection's left and right edges, 0.28 and 0.72.
             pen.stroke(polyline({{0.28, 0.18}, {0.28, 0.82}}));
             pen.stroke(polyline({{0.72, 0.18}, {0.72, 0.82}}));
         }},
        {QStringLiteral("wand.and.stars"),
         [](const Pen &pen) {
             // The wand's stick, with the stars above its upper end.
             pen.stroke(polyline({{0.12, 0.88}, {0.62, 0.38}}));
             // Each star has four concave sides, each a quadratic curve pulled toward its centre
             // (x, y). Its points lie r away up, right, down and left.
             for (const auto &[x, y, r] :
                  {std::tuple{0.72, 0.16, 0.12}, std::tuple{0.86, 0.5, 0.08}, std::tuple{0.42, 0.14, 0.07}}) {
                 QPainterPath star;
                 star.moveTo(x, y - r);
                 star.quadTo(x, y, x + r, y);
                 star.quadTo(x, y, x, y + r);
                 star.quadTo(x, y, x - r, y);
                 star.quadTo(x, y, x, y - r);
                 pen.fill(star);
             }
         }},
        {QStringLiteral("doc.plaintext"),
         [](const Pen &pen) {
             pen.stroke(documentPath());
             // Three lines of text on the page.
             for (const qreal y : {0.42, 0.57, 0.72})
                 pen.stroke(polyline({{0.36, y}, {0.66, y}}));
         }},
        {QStringLiteral("doc.richtext"),
         [](const Pen &pen) {
             pen.stroke(documentPath());
             QPainterPath picture;
             // A small filled square for the picture, a short line beside it and two lines below.
             picture.addRect(QRectF(0.34, 0.36, 0.16, 0.14));
             pen.fill(picture);
             pen.stroke(polyline({{0.56, 0.40}, {0.66, 0.40}}));
             pen.stroke(polyline({{0.36, 0.62}, {0.66, 0.62}}));
             pen.stroke(polyline({{0.36, 0.76}, {0.58, 0.76}}));
         }},
        {QStringLiteral("flag.fill"),
         [](const Pen &pen) {
             pen.stroke(polyline({{0.2, 0.08}, {0.2, 0.94}}));
             QPainterPath cloth;
             cloth.moveTo(0.2, 0.10);
             // The bottom edge is the top edge moved down 0.46 and traced backwards, so the cloth
             // keeps one height along its wave.
             cloth.cubicTo(0.4, 0.02, 0.6, 0.2, 0.84, 0.10);
             cloth.lineTo(0.84, 0.56);
             cloth.cubicTo(0.6, 0.66, 0.4, 0.48, 0.2, 0.56);
             cloth.closeSubpath();
             pen.fill(cloth);
         }},
        {QStringLiteral("bell.fill"),
         [](const Pen &pen) {
             QPainterPath bell;
             // The outline is symmetric about x = 0.5 and ends where it began, at the top.
             bell.moveTo(0.5, 0.1);
             bell.cubicTo(0.74, 0.1, 0.78, 0.3, 0.78, 0.46);
             bell.cubicTo(0.78, 0.62, 0.84, 0.70, 0.92, 0.76);
             bell.lineTo(0.08, 0.76);
             bell.cubicTo(0.16, 0.70, 0.22, 0.62, 0.22, 0.46);
             bell.cubicTo(0.22, 0.3, 0.26, 0.1, 0.5, 0.1);
             pen.fill(bell);
             QPainterPath clapper;
             clapper.addEllipse(QPointF(0.5, 0.86), 0.1, 0.08);
             pen.fill(clapper);
         }},
        {QStringLiteral("briefcase.fill"),
         [](const Pen &pen) {
             QPainterPath body;
             body.addRoundedRect(QRectF(0.06, 0.28, 0.88, 0.6), 0.1, 0.1);
             pen.fill(body);
             QPainterPath handle;
             handle.addRoundedRect(QRectF(0.34, 0.12, 0.32, 0.24), 0.06, 0.06);
             // The handle is only stroked, so it shows as a loop above the filled body.
             pen.stroke(handle);
         }},
        {QStringLiteral("tag.fill"),
         [](const Pen &pen) {
             QPainterPath tag =
                 polyline({{0.08, 0.12}, {0.5, 0.12}, {0.92, 0.54}, {0.54, 0.92}, {0.08, 0.46}});
             // The five points close into the tag's pointed outline.
             tag.closeSubpath();
             pen.fill(tag);
             QPainterPath hole;
             hole.addEllipse(QPointF(0.28, 0.32), 0.07, 0.07);
             // The hole is filled in Clear mode, which erases a round hole through the tag.
             const QPainter::CompositionMode mode = pen.painter.compositionMode();
             pen.painter.setCompositionMode(QPainter::CompositionMode_Clear);
             pen.fill(hole);
             pen.painter.setCompositionMode(mode);
         }},
        {QStringLiteral("crop"),
         [](const Pen &pen) {
             // Two L shapes cross, each line reaching past the other's corner.
             pen.stroke(polyline({{0.28, 0.05}, {0.28, 0.72}, {0.95, 0.72}}));
             pen.stroke(polyline({{0.05, 0.28}, {0.72, 0.28}, {0.72, 0.95}}));
         }},
        {QStringLiteral("macwindow"),
         [](const Pen &pen) {
             QPainterPath frame;
             frame.addRoundedRect(QRectF(0.06, 0.14, 0.88, 0.72), 0.1, 0.1);
             pen.stroke(frame);
             // A line across the frame marks the title bar.
             pen.stroke(polyline({{0.06, 0.34}, {0.94, 0.34}}));
         }},
        {QStringLiteral("chart.bar.fill"),
         [](const Pen &pen) {
             for (const auto &[x, top] :
                  {std::pair{0.12, 0.56}, std::pair{0.40, 0.30}, std::pair{0.68, 0.08}}) {
                 QPainterPath bar;
                 // The bars share a bottom at 0.9 and rise to their top value; the tallest, from
                 // 0.08, is 0.82 high.
                 bar.addRoundedRect(QRectF(x, top, 0.2, 0.9 - top), 0.04, 0.04);
                 pen.fill(bar);
             }
         }},
        {QStringLiteral("rectangle.stack.badge.plus"),
         [](const Pen &pen) {
             QPainterPath front;
             front.addRoundedRect(QRectF(0.06, 0.32, 0.6, 0.52), 0.08, 0.08);
             pen.stroke(front);
             // A line above the front card stands for the cards behind it; the two strokes after
             // it make a plus at the lower right.
             pen.stroke(polyline({{0.14, 0.2}, {0.58, 0.2}}));
             pen.stroke(polyline({{0.82, 0.42}, {0.82, 0.82}}));
             pen.stroke(polyline({{0.62 + 0.0, 0.62}, {1.0 - 0.0, 0.62}}));
         }},
        {QStringLiteral("cpu"),
         [](const Pen &pen) {
             QPainterPath chip;
             chip.addRoundedRect(QRectF(0.22, 0.22, 0.56, 0.56), 0.08, 0.08);
             pen.stroke(chip);
             QPainterPath core;
             core.addRect(QRectF(0.38, 0.38, 0.24, 0.24));
             pen.fill(core);
             // A second Pen on the same painter, at 0.7 of the width, draws the pins thinner than
             // the chip's outline.
             Pen thin{pen.painter, pen.color, pen.width * 0.7};
             // Three pins on each of the four sides, at the same offsets.
             for (const qreal t : {0.36, 0.5, 0.64}) {
                 thin.stroke(polyline({{t, 0.04}, {t, 0.2}}));
                 thin.stroke(polyline({{t, 0.8}, {t, 0.96}}));
                 thin.stroke(polyline({{0.04, t}, {0.2, t}}));
                 thin.stroke(polyline({{0.8, t}, {0.96, t}}));
             }
         }},
        {QStringLiteral("globe"),
         [](const Pen &pen) {
             pen.stroke(circle());
             QPainterPath meridian;
             // A narrow ellipse for the meridian and a straight line for the equator.
             meridian.addEllipse(QRectF(0.32, 0.06, 0.36, 0.88));
             pen.stroke(meridian);
             pen.stroke(polyline({{0.06, 0.5}, {0.94, 0.5}}));
         }},
        {QStringLiteral("safari"),
         [](const Pen &pen) {
             // A compass.
             pen.stroke(circle());
             // A needle from upper right to lower left, pointed at both ends.
             QPainterPath needle = polyline({{0.70, 0.30}, {0.56, 0.56}, {0.30, 0.70}, {0.44, 0.44}});
             needle.closeSubpath();
             pen.fill(needle);
         }},
        {QStringLiteral("icloud.slash"),
         [](const Pen &pen) {
             QPainterPath cloud;
             cloud.moveTo(0.26, 0.74);
             // Four curves outline the cloud; closeSubpath draws its flat bottom back to the
             // start.
             cloud.cubicTo(0.04, 0.74, 0.04, 0.46, 0.24, 0.44);
             cloud.cubicTo(0.26, 0.22, 0.54, 0.16, 0.64, 0.34);
             cloud.cubicTo(0.86, 0.30, 0.98, 0.52, 0.86, 0.66);
             cloud.cubicTo(0.82, 0.72, 0.78, 0.74, 0.72, 0.74);
             cloud.closeSubpath();
             pen.stroke(cloud);
             // The slash runs from the upper left to the lower right across the cloud.
             pen.stroke(polyline({{0.14, 0.12}, {0.86, 0.90}}));
         }},
        {QStringLiteral("bubble.left.and.bubble.right"),
         [](const Pen &pen) {
             QPainterPath back;
             back.addRoundedRect(QRectF(0.36, 0.34, 0.58, 0.40), 0.16, 0.16);
             pen.stroke(back);
             QPainterPath front;
             front.addRoundedRect(QRectF(0.06, 0.12, 0.56, 0.40), 0.16, 0.16);
             // The tail is an open subpath after the rounded rectangle; filling closes it into a
             // triangle.
             front.moveTo(0.16, 0.50);
             front.lineTo(0.12, 0.66);
             front.lineTo(0.30, 0.52);
             pen.fill(front);
         }},
        {QStringLiteral("checkmark.bubble"),
         [](const Pen &pen) {
             QPainterPath bubble;
             bubble.addRoundedRect(QRectF(0.06, 0.10, 0.88, 0.64), 0.2, 0.2);
             // Stroked, the tail stays two open lines running down from the bubble's lower edge.
             bubble.moveTo(0.22, 0.72);
             bubble.lineTo(0.18, 0.92);
             bubble.lineTo(0.42, 0.74);
             pen.stroke(bubble);
             pen.stroke(polyline({{0.32, 0.42}, {0.46, 0.56}, {0.68, 0.30}}));
         }},
        {QStringLiteral("envelope"),
         [](const Pen &pen) {
             QPainterPath letter;
             letter.addRoundedRect(QRectF(0.06, 0.2, 0.88, 0.6), 0.08, 0.08);
             pen.stroke(letter);
             // The flap runs as a V from near the top corners to the middle.
             pen.stroke(polyline({{0.1, 0.26}, {0.5, 0.56}, {0.9, 0.26}}));
         }},
        {QStringLiteral("hammer"),
         [](const Pen &pen) {
             pen.stroke(polyline({{0.20, 0.88}, {0.62, 0.40}}));
             // The head is a closed quadrilateral across the upper end of the handle line.
             QPainterPath head = polyline({{0.40, 0.26}, {0.62, 0.06}, {0.94, 0.38}, {0.74, 0.58}});
             head.closeSubpath();
             pen.fill(head);
         }},
        {QStringLiteral("arrow.up.right"),
         [](const Pen &pen) {
             pen.stroke(polyline({{0.2, 0.8}, {0.8, 0.2}}));
             // The arrowhead is a corner at (0.8, 0.2), the end of the shaft.
             pen.stroke(polyline({{0.35, 0.2}, {0.8, 0.2}, {0.8, 0.65}}));
         }},
        {QStringLiteral("externaldrive"),
         [](const Pen &pen) {
             QPainterPath body;
             body.addRoundedRect(QRectF(0.06, 0.28, 0.88, 0.44), 0.1, 0.1);
             pen.stroke(body);
             QPainterPath light;
             // A small filled dot near the body's right end.
             light.addEllipse(QPointF(0.76, 0.5), 0.05, 0.05);
             pen.fill(light);
         }},
        {QStringLiteral("waveform"),
         [](const Pen &pen) {
             // Seven bars of a sound wave, tallest in the middle.
             const qreal heights[] = {0.22, 0.46, 0.74, 0.92, 0.62, 0.40, 0.2};
             // A pen at 0.65 of the width keeps seven bars 0.12 apart separate; they sit at x =
             // 0.14, 0.26, up to 0.86.
             Pen thin{pen.painter, pen.color, pen.width * 0.65};
             for (int i = 0; i < 7; ++i) {
                 const qreal x = 0.14 + i * 0.12;
                 // Each bar is centred on y = 0.5, with half its height above and half below.
                 thin.stroke(polyline({{x, 0.5 - heights[i] / 2}, {x, 0.5 + heights[i] / 2}}));
             }
         }},
        {QStringLiteral("waveform.slash"),
         [](const Pen &pen) {
             const qreal heights[] = {0.22, 0.46, 0.74, 0.92, 0.62, 0.40, 0.2};
             Pen thin{pen.painter, pen.color, pen.width * 0.65};
             for (int i = 0; i < 7; ++i) {
                 const qreal x = 0.14 + i * 0.12;
                 thin.stroke(polyline({{x, 0.5 - heights[i] / 2}, {x, 0.5 + heights[i] / 2}}));
             }
             // The same bars with a diagonal slash over them.
             thin.stroke(polyline({{0.1, 0.1}, {0.9, 0.9}}));
         }},
    };
    return symbols;
}

// The fallback for a name with no drawing and no theme icon: a dot at the box's centre with a
// radius of 0.28 of its width, about 4.5 pixels for a 16-pixel box.
void paintDot(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(box.center(), box.width() * 0.28, box.width() * 0.28);
}

// Keeps the icon's shape but replaces all its colours. SourceIn draws the fill only where the icon
// is opaque, at the icon's alpha, so a multicoloured theme icon comes out in one colour.
QPixmap tinted(const QPixmap &source, const QColor &color)
{
    QPixmap result(source.size());
    // The ratio is copied so the result draws at the same logical size as the source.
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
    // The opacity scales every pixel's alpha, so at 0.5 a fully opaque pixel draws at half alpha.
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, opaque);
    return result;
}

QPixmap renderSymbol(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    // The pixmap is made at device resolution, rounded up: 16 logical pixels at ratio 1.5 give 24,
    // and 13 at 1.5 give 19.5, so 20.
    const int devicePixels = qCeil(pixelSize * devicePixelRatio);
    // The alpha is dropped here; pixmap() applies it afterwards to the whole image.
    const QColor opaque(color.red(), color.green(), color.blue());
    // Drawn symbols come before theme icons, so a name that is in both tables is drawn.
    const SymbolPainter drawn = drawnSymbols().value(symbolName);
    if (!drawn) {
        const QString iconName = symbolTable().value(symbolName);
        // A name without a table entry, or a theme without that icon, falls through to the dot
        // below.
        const QIcon icon = iconName.isEmpty() ? QIcon() : QIcon::fromTheme(iconName);
        if (!icon.isNull()) {
            // Requested in device pixels, then marked with the ratio so it draws at the logical
            // size.
            QPixmap source = icon.pixmap(QSize(devicePixels, devicePixels));
            if (!source.isNull()) {
                source.setDevicePixelRatio(devicePixelRatio);
                return tinted(source, opaque);
            }
        }
    }
    QPixmap result(devicePixels, devicePixels);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    if (drawn) {
        // Scaling by the logical size maps the unit square onto the pixmap; the device pixel ratio
        // supplies the rest of the scaling.
        painter.scale(pixelSize, pixelSize);
        // The stroke is 12% of the size, but at least 1.2 logical pixels, then divided by the size
        // to be in unit-square terms. A 16-pixel symbol strokes 1.92 pixels; an 8-pixel one
        // strokes 1.2 instead of 0.96.
        drawn(Pen{painter, opaque, qMax(1.2, pixelSize * 0.12) / pixelSize});
    } else {
        // The dot is painted in logical pixels, with no unit-square scaling.
        paintDot(painter, QRectF(0, 0, pixelSize, pixelSize), opaque);
    }
    return result;
}

} // namespace

namespace SymbolIcon {

// The theme icon name from the table, or an empty string when the symbol has none.
QString themeIconName(const QString &symbolName)
{
    return symbolTable().value(symbolName);
}

// True when the symbol cannot come from a theme icon: it is in the drawn table, or it is missing
// from the theme table and gets the dot. A name found only in the theme table gives false, even if
// the theme lacks that icon and the dot is drawn.
bool isDrawn(const QString &symbolName)
{
    return drawnSymbols().contains(symbolName) || !symbolTable().contains(symbolName);
}

// A font of 13 pixels gives round(14.95) = 15; a font of 6 gives 7, which is raised to 8.
int pixelSizeForFont(qreal fontPixelSize)
{
    // The symbols of the layouts are a little taller than the capitals of their font size.
    return qMax(8, qRound(fontPixelSize * 1.15));
}

QPixmap pixmap(const QString &symbolName, int pixelSize, const QColor &color, qreal devicePixelRatio)
{
    // Rows repaint often; each tinted symbol is made once per size, colour and scale.
    static QHash<QString, QPixmap> cache;
    // The key joins the name, the size, the colour with its alpha in hex, and the ratio, so
    // another colour or opacity gets its own entry. Entries are only ever added.
    const QString key = symbolName + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|') +
        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap result = renderSymbol(symbolName, pixelSize, color, devicePixelRatio);
    // Only a translucent colour takes the second pass; an opaque one is used as rendered.
    if (color.alpha() != 255)
        result = withOpacity(result, color.alphaF());
    cache.insert(key, result);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &symbolName, int pixelSize,
           const QColor &color)
{
    // The device's own ratio keeps the pixmap sharp on dense screens, and the cache keeps one
    // entry per ratio.
    const QPixmap symbol = pixmap(symbolName, pixelSize, color, painter.device()->devicePixelRatioF());
    // A square of pixelSize logical pixels centred in rect; it is not clipped to a smaller rect.
    const QRectF target(rect.center().x() - pixelSize / 2.0, rect.center().y() - pixelSize / 2.0, pixelSize,
                        pixelSize);
    // The source rect is the whole pixmap in device pixels, scaled into the logical target.
    painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
}

} // namespace SymbolIcon
