/*
 * Shows the time elapsed since a start time, re-reading the clock every 250 ms and changing the
 * label text only when the formatted string differs.
 */
#include "recorder/ElapsedTimeLabel.h"

#include <QTimer>

namespace {

// Ticks often enough that the shown second never lags by more than a fraction.
constexpr int refreshMs = 250;
constexpr qint64 secondsPerMinute = 60;
constexpr qint64 secondsPerHour = 3600;

} // namespace

ElapsedTimeLabel::ElapsedTimeLabel(const QDateTime &start, QWidget *parent)
    : QLabel(parent)
    , m_start(start)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(refreshMs);
    connect(m_timer, &QTimer::timeout, this, &ElapsedTimeLabel::refresh);
    m_timer->start();
    refresh();
}

void ElapsedTimeLabel::setStart(const QDateTime &start)
{
    m_start = start;
    refresh();
}

QString ElapsedTimeLabel::format(qint64 seconds)
{
    // A start time in the future gives a negative count, which is clamped so it shows 0:00.
    seconds = qMax<qint64>(0, seconds);
    const qint64 hours = seconds / secondsPerHour;
    const qint64 minutes = (seconds % secondsPerHour) / secondsPerMinute;
    const qint64 rest = seconds % secondsPerMinute;
    // For example, 3725 seconds gives 1:02:05, and 125 seconds gives 2:05; minutes are not
    // zero-padded when under an hour.
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

void ElapsedTimeLabel::refresh()
{
    // An invalid start time shows 0:00 and does not stop the timer.
    const qint64 seconds = m_start.isValid() ? m_start.secsTo(QDateTime::currentDateTime()) : 0;
    const QString text = format(seconds);
    // Each second the timer fires four times but the text changes only once, so the other three
    // ticks skip setText.
    if (text != QLabel::text())
        setText(text);
}
