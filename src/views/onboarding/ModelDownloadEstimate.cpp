/*
 * Builds the texts shown with the speech model's download progress. Byte counts are handed to
 * ModelDownloadSize, the percentage rounds the fraction, and the time left extrapolates from timed
 * samples. recordSample appends each reported fraction and drops samples older than 90 seconds.
 * resetSamples empties the list when a download starts. remainingTimeText reads only the first and
 * last kept samples, so at least two samples must be recorded before it gives a text.
 */
#include "views/onboarding/ModelDownloadEstimate.h"

#include "views/common/ModelDownloadSize.h"

#include <cmath>

namespace {
constexpr qint64 sampleWindowSeconds = 90;
constexpr double minimumFraction = 0.01;
constexpr double maximumFraction = 0.99;
constexpr double minimumSpanSeconds = 5.0;
constexpr double minimumGain = 0.001;
constexpr double secondsPerMinute = 60.0;
} // namespace

qint64 ModelDownloadEstimate::estimatedBytes(TranscriberModelSize size)
{
    return ModelDownloadSize::bytes(size);
}

QString ModelDownloadEstimate::formatBytes(qint64 bytes)
{
    return ModelDownloadSize::formatBytes(bytes);
}

QString ModelDownloadEstimate::byteProgressText(TranscriberModelSize size, double fraction,
                                                qint64 downloadedBytes, qint64 totalBytes)
{
    // Reported counts win; the downloaded count is clamped to [0, total], so a count past the
    // total shows as the total and a negative one as 0.
    if (totalBytes > 0)
        return formatBytes(qBound(qint64(0), downloadedBytes, totalBytes)) + QStringLiteral(" of ") +
            formatBytes(totalBytes);
    const qint64 estimate = estimatedBytes(size);
    // Without a total, the fraction scales the size's estimate and is truncated: 0.5 of 1001 bytes
    // gives 500.
    if (fraction > 0) {
        const auto done = qint64(std::trunc(fraction * double(estimate)));
        return QStringLiteral("~") + formatBytes(done) + QStringLiteral(" of ") + formatBytes(estimate);
    }
    // A fraction of 0, below 0 or NaN shows the estimate alone.
    return QStringLiteral("About ") + formatBytes(estimate);
}

QString ModelDownloadEstimate::percentText(double fraction)
{
    // Halves round away from zero (0.125 gives 12.5, then "13%"), and the fraction is not clamped,
    // so 1.2 gives "120%".
    return QString::number(std::lround(fraction * 100)) + QStringLiteral("%");
}

void ModelDownloadEstimate::recordSample(double fraction, const QDateTime &now)
{
    // The negated test also drops NaN, since every comparison with NaN is false.
    if (!(fraction > 0))
        return;
    m_samples.append({now, fraction});
    // Samples timed more than 90 seconds before `now` are removed; the sample just added is always
    // kept.
    const QDateTime oldest = now.addSecs(-sampleWindowSeconds);
    m_samples.removeIf([&oldest](const Sample &sample) { return sample.time < oldest; });
}

void ModelDownloadEstimate::resetSamples(bool downloading)
{
    if (downloading)
        m_samples.clear();
}

std::optional<QString> ModelDownloadEstimate::remainingTimeText(double fraction) const
{
    // There is no estimate near either end of the download, and none with fewer than two samples.
    if (!(fraction > minimumFraction && fraction < maximumFraction) || m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    const double span = double(first.time.msecsTo(last.time)) / 1000.0;
    const double gain = last.fraction - first.fraction;
    // A span of 5 seconds or less, or a gain of 0.001 or less, gives a rate too small to divide
    // by.
    if (!(span > minimumSpanSeconds && gain > minimumGain))
        return std::nullopt;
    // Rate is gain per second. For example, 0.20 to 0.30 over 30 s is about 0.00333 per second, so
    // at fraction 0.30 it is 0.70 / 0.00333, or about 210 s.
    const double remaining = (1 - fraction) / (gain / span);
    if (remaining < secondsPerMinute)
        return QStringLiteral("< 1 min left");
    // Rounded up: 210 s is 3.5 minutes, giving "~4 mins left". Only exactly 60 s gives "~1 min
    // left"; 61 s already gives 2.
    const auto minutes = qint64(std::ceil(remaining / secondsPerMinute));
    return QStringLiteral("~%1 min%2 left").arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s"));
}
