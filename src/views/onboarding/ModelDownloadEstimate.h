#pragma once

#include "model/TranscriberModelSize.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The texts under the speech model's progress bar: bytes done of the total, the percentage
// and the time left, estimated from the progress of the last 90 seconds.
class ModelDownloadEstimate
{
public:
    struct Sample
    {
        QDateTime time;
        double fraction;
    };

    static qint64 estimatedBytes(TranscriberModelSize size);
    // Decimal megabytes or gigabytes with the unit, e.g. "157.3 MB", "1.57 GB".
    static QString formatBytes(qint64 bytes);
    // The download's own counts once it reports its total; until then the fraction of the
    // size's published file size, marked as an estimate.
    static QString byteProgressText(TranscriberModelSize size, double fraction, qint64 downloadedBytes = 0,
                                    qint64 totalBytes = 0);
    static QString percentText(double fraction);

    // A new fraction reported by the download; fractions of 0 are not kept.
    void recordSample(double fraction, const QDateTime &now);
    // A download (re)started: earlier samples say nothing about it.
    void resetSamples(bool downloading);
    std::optional<QString> remainingTimeText(double fraction) const;
    const QList<Sample> &samples() const { return m_samples; }

private:
    QList<Sample> m_samples;
};
