/*
 * Formats QDateTime values as text in ICU's default locale. Each entry point keeps a formatter per
 * thread, built on first use; fromSkeleton keeps one per skeleton. The helpers carry text between
 * Qt and ICU and turn a date into milliseconds since the epoch. An invalid date, or a formatter
 * that could not be built, gives an empty string. relative picks the largest unit the distance
 * reaches and hands ICU a truncated whole count of it.
 */
#include "views/common/DateText.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    // QString and ICU both hold UTF-16, so the units pass across unchanged, counted in code units.
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime &dateTime)
{
    // The instant is taken in UTC milliseconds; the formatter applies its own time zone.
    return UDate(dateTime.toMSecsSinceEpoch());
}

QString format(icu::DateFormat *formatter, const QDateTime &dateTime)
{
    // A null formatter is what a failed build leaves behind.
    if (!formatter || !dateTime.isValid())
        return QString();
    icu::UnicodeString result;
    formatter->format(toUDate(dateTime), result);
    return fromIcu(result);
}

} // namespace

namespace DateText {

QString fromSkeleton(const QDateTime &dateTime, const QString &skeleton)
{
    // One formatter per skeleton; the rows format many dates on the main thread.
    thread_local std::map<QString, std::unique_ptr<icu::DateFormat>> formatters;
    // A failed build is cached as a null formatter too, so a skeleton that fails is not retried
    // and keeps giving empty text.
    auto found = formatters.find(skeleton);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
        std::unique_ptr<icu::DateFormat> formatter;
        if (U_SUCCESS(status)) {
            // The generator turns the skeleton's fields into the locale's own order and
            // punctuation.
            const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
            if (U_SUCCESS(status))
                formatter =
                    std::make_unique<icu::SimpleDateFormat>(pattern, icu::Locale::getDefault(), status);
            // The SimpleDateFormat constructor can fail as well, and the null formatter then makes
            // format return empty text.
            if (U_FAILURE(status))
                formatter.reset();
        }
        found = formatters.emplace(skeleton, std::move(formatter)).first;
    }
    return format(found->second.get(), dateTime);
}

QString monthDayTime(const QDateTime &dateTime)
{
    return fromSkeleton(dateTime, QStringLiteral("MMMdjmm"));
}

QString abbreviatedDateShortTime(const QDateTime &dateTime)
{
    thread_local std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    return format(formatter.get(), dateTime);
}

QString abbreviatedDate(const QDateTime &dateTime)
{
    thread_local std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium));
    return format(formatter.get(), dateTime);
}

QString relative(const QDateTime &dateTime, const QDateTime &now)
{
    UErrorCode status = U_ZERO_ERROR;
    thread_local icu::RelativeDateTimeFormatter formatter(icu::Locale::getDefault(), status);
    // Positive when dateTime lies ahead of now, negative when it lies in the past.
    const qint64 seconds = now.secsTo(dateTime);
    const qint64 magnitude = qAbs(seconds);
    double amount = double(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    constexpr qint64 minute = 60, hour = 3600, day = 86400, week = 7 * 86400, month = 30 * 86400,
                     year = 365 * 86400;
    const std::pair<qint64, URelativeDateTimeUnit> scales[] = {
        {year, UDAT_REL_UNIT_YEAR}, {month, UDAT_REL_UNIT_MONTH}, {week, UDAT_REL_UNIT_WEEK},
        {day, UDAT_REL_UNIT_DAY},   {hour, UDAT_REL_UNIT_HOUR},   {minute, UDAT_REL_UNIT_MINUTE},
    };
    // The scales run from largest to smallest, and the first one the magnitude reaches wins. For
    // 10000 seconds ago, hour (3600) wins and gives -2, shown as 2 hours ago. Under a minute the
    // exact seconds stay.
    for (const auto &[length, scaleUnit] : scales) {
        if (magnitude >= length) {
            // Integer division truncates toward zero before the conversion: 89 minutes counts as 1
            // hour.
            amount = double(seconds / length);
            unit = scaleUnit;
            break;
        }
    }
    icu::UnicodeString result;
    status = U_ZERO_ERROR;
    // formatNumeric always writes a number, so a day ahead reads as in 1 day rather than a word
    // for it.
    formatter.formatNumeric(amount, unit, result, status);
    return U_SUCCESS(status) ? fromIcu(result) : QString();
}

} // namespace DateText
