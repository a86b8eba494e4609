#pragma once

#include <QDateTime>
#include <QString>

// Dates as the views show them, in the user's locale (ICU's patterns for the default locale).
namespace DateText {

// Abbreviated month, day, hour and minute; no year, weekday or seconds ("Dec 13, 7:05 PM").
QString monthDayTime(const QDateTime &dateTime);
// Abbreviated date with the short time ("Dec 13, 2026, 7:05 PM").
QString abbreviatedDateShortTime(const QDateTime &dateTime);
// The medium date alone ("Dec 13, 2026").
QString abbreviatedDate(const QDateTime &dateTime);
// How long ago, or how far ahead, `dateTime` is from `now` ("3 hours ago", "in 2 days").
QString relative(const QDateTime &dateTime, const QDateTime &now);
// Formats with an ICU skeleton ("MMMdjmm") in the default locale.
QString fromSkeleton(const QDateTime &dateTime, const QString &skeleton);

} // namespace DateText
