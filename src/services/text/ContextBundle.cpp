#include "services/text/ContextBundle.h"

#include <QFile>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace {

// The locale's own order for an abbreviated month, the day and the year.
std::unique_ptr<icu::DateFormat> abbreviatedDateFormat(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMd"), status);
    if (U_FAILURE(status))
        return {};
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    return format;
}

// The abbreviated date of the user's locale and time zone ("Jan 5, 2026" in English,
// "5. Jan. 2026" in German). The medium style is numeric in many locales.
QString abbreviatedDate(const QDateTime &dateTime)
{
    thread_local std::string formatLocale;
    thread_local std::unique_ptr<icu::DateFormat> format;
    const icu::Locale &locale = icu::Locale::getDefault();
    if (!format || formatLocale != locale.getName()) {
        format = abbreviatedDateFormat(locale);
        formatLocale = locale.getName();
    }
    if (!format)
        return dateTime.toLocalTime().date().toString(Qt::ISODate);
    icu::UnicodeString text;
    format->format(UDate(dateTime.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString ContextBundle::render() const
{
    QStringList blocks;
    blocks.append(QStringLiteral("**Voice note \u2014 ") + abbreviatedDate(note.createdAt) +
                  QStringLiteral("**"));
    blocks.append(note.displayText());

    QStringList images;
    const QStringList paths = note.screenshotPaths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Positions count every path, so a missing file leaves a gap in the numbering.
        images.append(QStringLiteral("![Screenshot ") + QString::number(i + 1) +
                      QStringLiteral("](data:image/png;base64,") +
                      QString::fromLatin1(file.readAll().toBase64()) + QLatin1Char(')'));
    }
    if (!images.isEmpty()) {
        blocks.append(QStringLiteral("**Screenshots (") + QString::number(images.size()) +
                      QStringLiteral(")**"));
        blocks.append(images);
    }
    return blocks.join(QStringLiteral("\n\n"));
}
