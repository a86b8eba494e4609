#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

// What a widget draws as text, taken from a paint engine of our own that keeps every run of
// text and draws nothing: the run's text, font and extent in the widget's pixels (from its
// start to the end of its advance, from its font's ascent to its descent), and the bounds of
// the clip it was drawn under (none: the widget's own bounds).
struct DrawnText
{
    QString text;
    QFont font;
    qreal left = 0;
    qreal right = 0;
    qreal top = 0;
    qreal bottom = 0;
    std::optional<QRectF> clip;
};

class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        const QTransform toWidget = painter()->combinedTransform();
        const QFontMetricsF metrics(item.font());
        // Blanks at either end show nothing: a wrapped line's last blank may hang past its width.
        const QString text = item.text();
        qsizetype first = 0;
        while (first < text.size() && text.at(first).isSpace())
            ++first;
        qsizetype end = text.size();
        while (end > first && text.at(end - 1).isSpace())
            --end;
        const qreal start = metrics.horizontalAdvance(text.left(first));
        const qreal advance = metrics.horizontalAdvance(text.left(end)) - start;
        const QRectF run = toWidget.mapRect(QRectF(origin.x() + start, origin.y() - metrics.ascent(), advance,
                                                   metrics.ascent() + metrics.descent()));
        DrawnText drawn{item.text(), item.font(),  run.left(),  run.right(),
                        run.top(),   run.bottom(), std::nullopt};
        if (painter()->hasClipping())
            drawn.clip = toWidget.mapRect(painter()->clipBoundingRect());
        runs.append(drawn);
    }

    QList<DrawnText> runs;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    explicit TextRecordingDevice(const QWidget &widget)
        : m_widget(widget)
    {
    }

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<DrawnText> &runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_widget.width();
        case PdmHeight:
            return m_widget.height();
        case PdmWidthMM:
            return qRound(m_widget.width() * 25.4 / m_widget.logicalDpiX());
        case PdmHeightMM:
            return qRound(m_widget.height() * 25.4 / m_widget.logicalDpiY());
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_widget.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_widget.logicalDpiY();
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget &m_widget;
    mutable TextRecordingEngine m_engine;
};

// The runs of text the widget draws at its present size.
inline QList<DrawnText> drawnTexts(QWidget &widget)
{
    TextRecordingDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.runs();
}

// Empty when the widget, at its present size, draws `text` whole: one run of exactly that
// text, inside the widget and inside the clip it is drawn under. Otherwise what it drew.
inline QString textDrawnWhole(QWidget &widget, const QString &text)
{
    // Positions carry float noise; a glyph is not cut by a thousandth of a pixel.
    constexpr qreal tolerance = 0.001;
    const QList<DrawnText> runs = drawnTexts(widget);
    QStringList drawn;
    for (const DrawnText &run : runs) {
        const qreal clipLeft = run.clip ? qMax(0.0, run.clip->left()) : 0.0;
        const qreal clipRight = run.clip ? qMin(qreal(widget.width()), run.clip->right()) : widget.width();
        if (run.text == text && run.left >= clipLeft - tolerance && run.right <= clipRight + tolerance)
            return {};
        drawn.append(QStringLiteral("\"%1\" at %2..%3 in %4..%5")
                         .arg(run.text)
                         .arg(run.left)
                         .arg(run.right)
                         .arg(clipLeft)
                         .arg(clipRight));
    }
    return QStringLiteral("%1 px wide, drew %2").arg(widget.width()).arg(drawn.join(QStringLiteral(", ")));
}

// The first of the texts whose exact advance in the font lies a little above a whole pixel,
// so that QFontMetrics rounds it down to a width a fraction short of the text; empty if none.
inline QString textJustPastWholePixel(const QFont &font, const QStringList &candidates)
{
    const QFontMetricsF metrics(font);
    for (const QString &text : candidates) {
        const qreal advance = metrics.horizontalAdvance(text);
        const qreal fraction = advance - std::floor(advance);
        if (fraction > 0.02 && fraction < 0.48)
            return text;
    }
    return {};
}
