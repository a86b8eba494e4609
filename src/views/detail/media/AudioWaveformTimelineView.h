#pragma once

#include "model/NoteScreenshot.h"

#include <QFutureWatcher>
#include <QList>
#include <QWidget>

// The note's audio as a row of bars with the playhead and a camera mark where each screenshot
// was taken, over the elapsed time and the length of the line. A click or a drag seeks. The
// bars are loaded from the audio file in the background, once per file shown.
class AudioWaveformTimelineView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBucketCount = 160;
    static constexpr int kPlaceholderBars = 96;
    static constexpr qreal kPlaceholderLevel = 0.16;
    static constexpr int kCanvasHeight = 34;

    explicit AudioWaveformTimelineView(QWidget *parent = nullptr);

    // An empty path shows the placeholder bars.
    void setAudioPath(const QString &path);
    void setDuration(double seconds);
    void setCurrentTime(double seconds);
    void setScreenshots(const QList<NoteScreenshot> &screenshots);
    // Bars as loaded (tests and pictures can set them directly).
    void setSamples(const QList<double> &samples);
    const QList<double> &samples() const { return m_samples; }

    // The line is as long as the audio or the latest screenshot, and at least a second.
    static double timelineSpan(double duration, const QList<NoteScreenshot> &screenshots);
    // "1:05"; rounds halves away from zero and shows negatives as 0:00.
    static QString timeLabel(double seconds);
    double span() const { return timelineSpan(m_duration, m_screenshots); }
    QRect canvasRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void seekRequested(double seconds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void seekTo(qreal x);
    void paintBars(QPainter &painter, const QRectF &canvas, qreal progress) const;
    void paintMarkers(QPainter &painter, const QRectF &canvas) const;
    void paintPlayhead(QPainter &painter, const QRectF &canvas, qreal progress) const;

    QString m_audioPath;
    double m_duration = 0;
    double m_currentTime = 0;
    QList<NoteScreenshot> m_screenshots;
    QList<double> m_samples;
    QFutureWatcher<QList<double>> m_load;
};
