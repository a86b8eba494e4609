/*
 * Draws a recording as a row of rounded bars, with a playhead, screenshot markers and two time
 * labels below, and turns clicks and drags into seek requests. setAudioPath starts a background
 * load of bucket levels with QtConcurrent, and the watcher's finished handler hands the result to
 * setSamples only if that path is still shown. Until then, or with no path, a fixed row of
 * placeholder bars is drawn. The playhead, the markers and seeking all use one span: the duration,
 * stretched to the latest screenshot and to at least one second, so each maps between seconds and
 * x in the same way.
 */
#include "views/detail/media/AudioWaveformTimelineView.h"

#include "views/common/SymbolIcon.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/WaveformSamples.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kBarGap = 2;
constexpr qreal kMinimumBarWidth = 2;
constexpr qreal kMinimumBarHeight = 3;
constexpr qreal kLowestLevel = 0.08;
constexpr int kLabelGap = 6;
constexpr qreal kBadgeWidth = 20;
constexpr qreal kBadgeHeight = 14;
constexpr qreal kPlayheadOverhang = 2;
constexpr qreal kPlayheadDot = 10;
constexpr qreal kLabelFontSize = 11;

QFont labelFont()
{
    return ViewFont::monospaced(kLabelFontSize, ViewFont::Weight::semibold);
}

// The bars a line this wide holds. Where the values need more room than that at the narrowest
// bars, neighbours share a bar that shows their peak: the whole recording stays on the line
// the playhead and the markers measure, rather than only its start.
QList<double> fittedBars(const QList<double> &values, qreal width)
{
    // N bars of the narrowest width with gaps between them need N*2 + (N-1)*2 pixels, so N is at
    // most (width + gap) / (bar + gap). For width 320 that is 322 / 4 = 80.5, so 80 bars. The max
    // with 1 keeps one bar even at zero or negative width.
    const auto fitting =
        std::max<qsizetype>(1, qsizetype(std::floor((width + kBarGap) / (kMinimumBarWidth + kBarGap))));
    // Fewer values than fit are kept as they are; paintBars widens each bar to fill the line.
    if (values.size() <= fitting)
        return values;
    QList<double> bars;
    bars.reserve(fitting);
    for (qsizetype bar = 0; bar < fitting; ++bar) {
        // Integer division splits the values into nearly even runs: 160 values into 80 bars gives
        // runs of exactly 2. Because values.size() is larger than fitting here, each run has at
        // least one value, so max_element never gets an empty range.
        const qsizetype from = values.size() * bar / fitting;
        const qsizetype to = values.size() * (bar + 1) / fitting;
        bars.append(*std::max_element(values.cbegin() + from, values.cbegin() + to));
    }
    return bars;
}
} // namespace

AudioWaveformTimelineView::AudioWaveformTimelineView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The watcher carries the path its future was started for, so a result that arrives after the
    // shown path has changed is dropped.
    connect(&m_load, &QFutureWatcher<QList<double>>::finished, this, [this] {
        // A load for a file no longer shown ends without effect; the newer one brings its own.
        if (m_load.property("path").toString() == m_audioPath)
            setSamples(m_load.result());
    });
}

void AudioWaveformTimelineView::setAudioPath(const QString &path)
{
    // A same-path call is skipped only while samples are shown or a load is running. A finished
    // load that left no samples is started again.
    if (path == m_audioPath && (!m_samples.isEmpty() || m_load.isRunning()))
        return;
    m_audioPath = path;
    // Clears the old file's bars at once, so the placeholder shows until the new load ends.
    setSamples({});
    if (path.isEmpty())
        return;
    m_load.setProperty("path", path);
    m_load.setFuture(QtConcurrent::run([path] { return loadWaveformSamples(path, kBucketCount); }));
}

void AudioWaveformTimelineView::setDuration(double seconds)
{
    m_duration = seconds;
    update();
}

void AudioWaveformTimelineView::setCurrentTime(double seconds)
{
    m_currentTime = seconds;
    update();
}

void AudioWaveformTimelineView::setScreenshots(const QList<NoteScreenshot> &screenshots)
{
    m_screenshots = screenshots;
    update();
}

void AudioWaveformTimelineView::setSamples(const QList<double> &samples)
{
    m_samples = samples;
    update();
}

double AudioWaveformTimelineView::timelineSpan(double duration, const QList<NoteScreenshot> &screenshots)
{
    double span = duration;
    for (const NoteScreenshot &screenshot : screenshots)
        span = std::max(span, screenshot.timestamp);
    // With no duration and no screenshots the span is 1, so later divisions by the span never
    // divide by zero.
    return std::max(span, 1.0);
}

QString AudioWaveformTimelineView::timeLabel(double seconds)
{
    // std::llround rounds halves away from zero: 65.4 gives 65, shown as "1:05"; 65.5 gives 66,
    // shown as "1:06". A negative value is clamped to 0.
    const qint64 whole = std::max<qint64>(std::llround(seconds), 0);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QRect AudioWaveformTimelineView::canvasRect() const
{
    // The playhead reaches past the canvas by its overhang, so the canvas sits that far down.
    return QRect(0, int(kPlayheadOverhang), width(), kCanvasHeight);
}

QSize AudioWaveformTimelineView::sizeHint() const
{
    return QSize(320, minimumSizeHint().height());
}

QSize AudioWaveformTimelineView::minimumSizeHint() const
{
    // The height stacks the playhead's top overhang, the canvas, the gap and one line of label
    // text.
    return QSize(60, int(kPlayheadOverhang) + kCanvasHeight + kLabelGap + QFontMetrics(labelFont()).height());
}

void AudioWaveformTimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF canvas(QPointF(0, 0), canvasRect().size());
    // A current time past the span still draws the playhead at the right edge.
    const qreal progress = std::clamp(m_currentTime / span(), 0.0, 1.0);
    painter.save();
    // Bars, markers and playhead draw in canvas coordinates from (0, 0). The restore puts the
    // painter back before the labels are drawn in widget coordinates.
    painter.translate(canvasRect().topLeft());
    paintBars(painter, canvas, progress);
    paintMarkers(painter, canvas);
    paintPlayhead(painter, canvas, progress);
    painter.restore();

    painter.setFont(labelFont());
    painter.setPen(ViewColors::mutedText.color());
    // QRect::bottom is inclusive, hence the + 1. For a canvas at y 2 that is 34 high, bottom is 35
    // and the labels start at 36 + 6 = 42.
    const int labelsTop = canvasRect().bottom() + 1 + kLabelGap;
    const QRect labels(0, labelsTop, width(), height() - labelsTop);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, timeLabel(m_currentTime));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, timeLabel(span()));
}

void AudioWaveformTimelineView::paintBars(QPainter &painter, const QRectF &canvas, qreal progress) const
{
    const qreal width = canvas.width();
    // Samples are fitted to the canvas width the same way as the placeholder, so each value array
    // covers the whole line.
    const QList<double> values = fittedBars(
        m_samples.isEmpty() ? QList<double>(kPlaceholderBars, kPlaceholderLevel) : m_samples, width);
    const qreal count = values.size();
    const qreal height = canvas.height();
    // Bars grow to fill the width. For 40 values at 320 pixels, (320 - 2 * 39) / 40 = 6.05 pixels
    // each.
    const qreal barWidth = std::max((width - kBarGap * (count - 1)) / count, kMinimumBarWidth);
    const QColor played = ViewColors::brandOrange.color(0.82);
    const QColor unplayed = ViewColors::mutedText.color(0.34);
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const qreal x = qreal(i) * (barWidth + kBarGap);
        // Quiet buckets still show as a visible stub. At a height of 34 the lowest level gives
        // 2.72 pixels, which the minimum raises to 3.
        const qreal barHeight =
            std::max(height * std::clamp(values[i], kLowestLevel, 1.0), kMinimumBarHeight);
        // A bar counts as played once its left edge is at or before the playhead's x.
        painter.setBrush(x <= progress * width ? played : unplayed);
        // A corner radius of half the bar width gives each bar rounded ends.
        painter.drawRoundedRect(QRectF(x, (height - barHeight) / 2, barWidth, barHeight), barWidth / 2,
                                barWidth / 2);
    }
}

void AudioWaveformTimelineView::paintMarkers(QPainter &painter, const QRectF &canvas) const
{
    const qreal width = canvas.width();
    const double lineSpan = span();
    for (const NoteScreenshot &screenshot : m_screenshots) {
        const qreal x = width * std::clamp(screenshot.timestamp / lineSpan, 0.0, 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewColors::brandYellow.color(0.9));
        painter.drawRect(QRectF(x - 1, 0, 2, canvas.height()));

        // The badge stays inside the canvas. The max with 0 keeps clamp's upper bound from falling
        // below its lower bound when the canvas is narrower than the badge.
        const qreal badgeLeft = std::clamp(x - kBadgeWidth / 2, 0.0, std::max(width - kBadgeWidth, 0.0));
        const QRectF badge(badgeLeft, 0, kBadgeWidth, kBadgeHeight);
        painter.setBrush(ViewColors::selectedFill.color());
        painter.drawRoundedRect(badge, 4, 4);
        SymbolIcon::paint(painter, badge, QStringLiteral("camera.fill"), SymbolIcon::pixelSizeForFont(8),
                          ViewColors::brandOrange.color());
    }
}

void AudioWaveformTimelineView::paintPlayhead(QPainter &painter, const QRectF &canvas, qreal progress) const
{
    const qreal x = progress * canvas.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.86));
    // The line reaches past the canvas by the overhang above and below; canvasRect is shifted down
    // by the same amount so the top stays on screen.
    painter.drawRect(QRectF(x - 1, -kPlayheadOverhang, 2, canvas.height() + 2 * kPlayheadOverhang));
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.95));
    painter.drawEllipse(QPointF(x, canvas.height() / 2), kPlayheadDot / 2, kPlayheadDot / 2);
}

void AudioWaveformTimelineView::mousePressEvent(QMouseEvent *event)
{
    // A press must land on the bars. A drag that follows it may leave the canvas, and seekTo
    // clamps x to the ends of the line.
    if (canvasRect().contains(event->position().toPoint()))
        seekTo(event->position().x());
}

void AudioWaveformTimelineView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        seekTo(event->position().x());
}

void AudioWaveformTimelineView::seekTo(qreal x)
{
    // Guards the division by width below.
    if (width() <= 0)
        return;
    // Maps x to seconds along the same span as the playhead: x 160 on a 320-pixel line with a
    // 60-second span asks for 30 seconds.
    Q_EMIT seekRequested(span() * std::clamp(x / width(), 0.0, 1.0));
}
