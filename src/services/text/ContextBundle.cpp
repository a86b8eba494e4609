#include "services/text/ContextBundle.h"

#include <QFile>

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// The abbreviated date style of the user's locale and time zone ("Jan 5, 2026" in English).
QString abbreviatedDate(const QDateTime &dateTime)
{
    thread_local std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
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
