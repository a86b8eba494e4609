#pragma once

#include "DrawnText.h"

#include "views/common/KitLabel.h"
#include "views/common/WholeTextWidth.h"

#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMap>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QScrollBar>

#include <functional>

// Whether every text a window shows is whole: drawn inside the part of its widget that shows,
// never ending in an ellipsis where the widget may not shorten it (nor, where it may, while the
// whole text fits), and drawn at all where the widget holds one.

// The runs of text the widget draws itself, without its children.
inline QList<DrawnText> drawnTextsOfItsOwn(QWidget &widget)
{
    // A widget under an effect is drawn into a picture first, which would hide its texts.
    QGraphicsEffect *effect = widget.graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    TextRecordingDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    if (effectOn)
        effect->setEnabled(true);
    return device.runs();
}

// Whether the widget is the viewport of an area that scrolls in the direction: it has more
// to show that way than fits.
inline bool scrolls(const QWidget &widget, Qt::Orientation direction)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget.parentWidget());
    if (!area || area->viewport() != &widget)
        return false;
    const QScrollBar *bar =
        direction == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    return bar->maximum() > bar->minimum();
}

// The part of a widget that shows, in its own coordinates: its rectangle clipped by each
// ancestor up to the window. Inside an area that scrolls, what lies past the area's viewport
// in that direction scrolls into view: there it is not clipped in that direction, nor by a
// clip of its own (to the part in view).
struct ShownPart
{
    QRect rect;
    bool scrollsUpAndDown = false;
    bool scrollsSideways = false;
};

inline ShownPart shownPart(const QWidget &widget)
{
    // What a scrolling viewport draws past its edges is what scrolls into view.
    constexpr int farAway = 1 << 24;
    ShownPart shown{widget.rect(), scrolls(widget, Qt::Vertical), scrolls(widget, Qt::Horizontal)};
    if (shown.scrollsUpAndDown) {
        shown.rect.setTop(-farAway);
        shown.rect.setBottom(farAway);
    }
    if (shown.scrollsSideways) {
        shown.rect.setLeft(-farAway);
        shown.rect.setRight(farAway);
    }
    for (const QWidget *child = &widget; !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        shown.scrollsUpAndDown = shown.scrollsUpAndDown || scrolls(*parent, Qt::Vertical);
        shown.scrollsSideways = shown.scrollsSideways || scrolls(*parent, Qt::Horizontal);
        const QRect bounds(widget.mapFrom(parent, QPoint(0, 0)), parent->size());
        if (!shown.scrollsSideways) {
            shown.rect.setLeft(qMax(shown.rect.left(), bounds.left()));
            shown.rect.setRight(qMin(shown.rect.right(), bounds.right()));
        }
        if (!shown.scrollsUpAndDown) {
            shown.rect.setTop(qMax(shown.rect.top(), bounds.top()));
            shown.rect.setBottom(qMin(shown.rect.bottom(), bounds.bottom()));
        }
    }
    return shown;
}

// The text a widget holds, where it says (labels, buttons); empty for a widget that paints
// what it shows from elsewhere, and for a field, whose text scrolls inside it.
inline QString heldText(const QWidget &widget)
{
    if (qobject_cast<const QLineEdit *>(&widget))
        return {};
    const int index = widget.metaObject()->indexOfProperty("text");
    if (index < 0)
        return {};
    const QVariant text = widget.metaObject()->property(index).read(&widget);
    return text.typeId() == QMetaType::QString ? text.toString() : QString();
}

// Where a widget may show its text shortened with an ellipsis: a note's title or preview. The
// others (dates, durations, counts, captions, headings, names) show whole.
using MayShorten = std::function<bool(const QWidget &)>;

struct TextFault
{
    QString widget; // class and object name, with its place among its parent's children
    QString text;
    QString why;
};

inline QString describe(const QWidget &widget)
{
    const auto name = [](const QWidget &w) {
        const QString className = QString::fromLatin1(w.metaObject()->className());
        return w.objectName().isEmpty() ? className
                                        : QStringLiteral("%1 \"%2\"").arg(className, w.objectName());
    };
    // The nearest ancestor that is one of the views' own, or named.
    for (const QWidget *w = widget.parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->objectName().isEmpty() || !QString::fromLatin1(w->metaObject()->className()).startsWith(u'Q'))
            return name(widget) + QStringLiteral(" in ") + name(*w);
    }
    return name(widget);
}

// Every fault of the texts the visible widgets under `root` draw at their present sizes.
inline QList<TextFault> textFaults(QWidget &root, const MayShorten &mayShorten)
{
    // Positions carry float noise; a glyph is not cut by a hundredth of a pixel. A line is as
    // tall as its font's rounded height, which its ascent and descent, above and below the
    // glyphs' ink, may pass by a fraction.
    constexpr qreal tolerance = 0.01;
    constexpr qreal lineTolerance = 1;
    // Runs of one line meet end to end, give or take a rounding.
    constexpr qreal overlapTolerance = 0.1;
    const QChar ellipsis(0x2026);
    QList<TextFault> faults;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&root) || widget->isWindow())
            continue;
        const QString held = heldText(*widget);
        const ShownPart shown = shownPart(*widget);
        if (shown.rect.isEmpty() && !widget->rect().isEmpty())
            continue; // out of sight behind another part of the window
        const QList<DrawnText> runs = drawnTextsOfItsOwn(*widget);
        // A label's fault is told by its whole text, whatever part of it was drawn.
        const auto fault = [&](const QString &text, const QString &why) {
            faults.append({describe(*widget), held.isEmpty() ? text : held, why});
        };
        if (!held.trimmed().isEmpty() && runs.isEmpty())
            fault(held, QStringLiteral("drew nothing in %1x%2").arg(widget->width()).arg(widget->height()));
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const DrawnText &run = runs[i];
            QRectF room = QRectF(shown.rect);
            if (run.clip && !shown.scrollsSideways) {
                room.setLeft(qMax(room.left(), run.clip->left()));
                room.setRight(qMin(room.right(), run.clip->right()));
            }
            if (run.clip && !shown.scrollsUpAndDown) {
                room.setTop(qMax(room.top(), run.clip->top()));
                room.setBottom(qMin(room.bottom(), run.clip->bottom()));
            }
            if (run.left < room.left() - tolerance || run.right > room.right() + tolerance)
                fault(run.text,
                      QStringLiteral("drawn at x %1..%2, shows %3..%4")
                          .arg(run.left, 0, 'f', 2)
                          .arg(run.right, 0, 'f', 2)
                          .arg(room.left(), 0, 'f', 2)
                          .arg(room.right(), 0, 'f', 2));
            else if (run.top < room.top() - lineTolerance || run.bottom > room.bottom() + lineTolerance)
                fault(run.text,
                      QStringLiteral("drawn at y %1..%2, shows %3..%4")
                          .arg(run.top, 0, 'f', 2)
                          .arg(run.bottom, 0, 'f', 2)
                          .arg(room.top(), 0, 'f', 2)
                          .arg(room.bottom(), 0, 'f', 2));
            // Two texts drawn over each other: each hides part of the other.
            for (qsizetype j = 0; j < i; ++j) {
                const DrawnText &other = runs[j];
                if (run.left < other.right - overlapTolerance && other.left < run.right - overlapTolerance &&
                    run.top < other.bottom - lineTolerance && other.top < run.bottom - lineTolerance)
                    fault(run.text, QStringLiteral("drawn over \"%1\"").arg(other.text));
            }
            if (!run.text.contains(ellipsis) || held.contains(ellipsis))
                continue;
            if (!mayShorten(*widget))
                fault(run.text, QStringLiteral("shortened to \"%1\"").arg(run.text));
            else if (const auto *label = qobject_cast<const KitLabel *>(widget); label &&
                     !label->wordWrap() &&
                     wholeTextWidth(label->font(), held) <= label->contentsRect().width())
                fault(held, QStringLiteral("shortened to \"%1\" where it fits").arg(run.text));
        }
        // A word too long for its wrapping label is broken, or cut, without an ellipsis.
        if (const auto *label = qobject_cast<const KitLabel *>(widget);
            label && label->wordWrap() && !mayShorten(*widget)) {
            for (const QString &word :
                 held.split(QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts)) {
                if (wholeTextWidth(label->font(), word) > label->contentsRect().width())
                    fault(held,
                          QStringLiteral("\"%1\" is wider than the label's %2 px")
                              .arg(word)
                              .arg(label->contentsRect().width()));
            }
        }
    }
    return faults;
}

// Faults met over a sweep of sizes, each with the sizes it was met at.
class TextFaultLog
{
public:
    void add(const QList<TextFault> &faults, const QSize &size)
    {
        for (const TextFault &fault : faults) {
            // The same cut at the same place is one finding, whatever its exact numbers.
            const QString key = fault.widget + QStringLiteral(" \"") + fault.text + QStringLiteral("\"");
            Finding &finding = m_findings[key];
            if (finding.sizes.isEmpty())
                finding.firstWhy = fault.why;
            finding.sizes.append(size);
        }
    }

    bool isEmpty() const { return m_findings.isEmpty(); }

    QString report() const
    {
        QStringList lines;
        for (auto it = m_findings.cbegin(); it != m_findings.cend(); ++it)
            lines.append(
                QStringLiteral("%1: %2 (first: %3)").arg(it.key(), sizeRanges(it->sizes), it->firstWhy));
        return lines.join(QLatin1Char('\n'));
    }

private:
    struct Finding
    {
        QList<QSize> sizes;
        QString firstWhy;
    };

    // "760-790, 1400 at 640 high; 900 at 900 high": widths a step or two apart run together.
    static QString sizeRanges(const QList<QSize> &sizes)
    {
        QMap<int, QList<int>> widthsByHeight;
        for (const QSize &size : sizes)
            widthsByHeight[size.height()].append(size.width());
        QStringList parts;
        for (auto it = widthsByHeight.cbegin(); it != widthsByHeight.cend(); ++it) {
            QStringList ranges;
            const QList<int> &widths = *it;
            for (qsizetype i = 0; i < widths.size();) {
                qsizetype j = i;
                while (j + 1 < widths.size() && widths[j + 1] - widths[j] <= 2)
                    ++j;
                ranges.append(j == i ? QString::number(widths[i])
                                     : QStringLiteral("%1-%2").arg(widths[i]).arg(widths[j]));
                i = j + 1;
            }
            parts.append(
                QStringLiteral("%1 at %2 high").arg(ranges.join(QStringLiteral(", "))).arg(it.key()));
        }
        return parts.join(QStringLiteral("; "));
    }

    QMap<QString, Finding> m_findings;
};
