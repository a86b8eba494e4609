#include "model/NoiseMarkers.h"

#include <QStringList>

#include <unicode/regex.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

struct Patterns
{
    std::array<std::unique_ptr<icu::RegexPattern>, 5> noise;
    std::unique_ptr<icu::RegexPattern> whitespace;
    std::unique_ptr<icu::RegexPattern> horizontalSpace;

    Patterns()
    {
        static const char16_t *const sources[] = {
            u"(?i)\\[\\s*blank[_\\-\\s]*audio\\s*\\]",
            u"(?i)<\\s*blank[_\\-\\s]*audio\\s*>",
            u"(?i)\\(\\s*blank[_\\-\\s]*audio\\s*\\)",
            u"(?i)\\[\\s*silence\\s*\\]",
            u"(?i)<\\s*silence\\s*>",
        };
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = compile(sources[i]);
        whitespace = compile(u"\\s+");
        horizontalSpace = compile(u"[\\h]+");
    }

    static std::unique_ptr<icu::RegexPattern> compile(const char16_t *source)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> pattern(
            icu::RegexPattern::compile(icu::UnicodeString(source), 0, parseError, status));
        return U_SUCCESS(status) ? std::move(pattern) : nullptr;
    }
};

const Patterns &patterns()
{
    static const Patterns instance;
    return instance;
}

icu::UnicodeString replaceAll(const icu::RegexPattern *pattern, const icu::UnicodeString &text)
{
    if (!pattern)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(u" "), status);
    return U_SUCCESS(status) ? result : text;
}

// Every character a noise marker or a run of white space can hold before its last one (and
// the markers' closing brackets), in any case. A text cut right after any other character
// parts no marker and no run of blanks, so the cut text strips to the start of what the
// whole text strips to.
const icu::UnicodeSet &markerCharacters()
{
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet characters(
            icu::UnicodeString(u"[[:White_Space:][:Z:][:Cc:][:Cf:][:Cs:]\\[\\]<>()_\\-blankudiosec]"),
            status);
        characters.closeOver(USET_CASE_INSENSITIVE);
        characters.freeze();
        return characters;
    }();
    return set;
}

QString strippedHead(const QString &text, qsizetype minLength)
{
    for (qsizetype length = qMax<qsizetype>(2 * minLength, 1024); length < text.size(); length *= 4) {
        qsizetype cut = length;
        while (cut < text.size() && markerCharacters().contains(text.at(cut - 1).unicode()))
            ++cut;
        if (cut >= text.size())
            break;
        QString head = NoiseMarkers::strip(text.left(cut));
        if (head.size() >= minLength)
            return head;
    }
    return NoiseMarkers::strip(text);
}

} // namespace

namespace NoiseMarkers {

QString collapseWhitespace(const QString &text)
{
    return fromIcu(replaceAll(patterns().whitespace.get(), toIcu(text))).trimmed();
}

QString strip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    icu::UnicodeString current = toIcu(text);
    for (const auto &pattern : patterns().noise)
        current = replaceAll(pattern.get(), current);
    return fromIcu(replaceAll(patterns().whitespace.get(), current)).trimmed();
}

QString displayTextKeepingLines(const QString &transcriptClean, const QString &transcriptRaw)
{
    const QString source = strip(transcriptClean).isEmpty() ? transcriptRaw : transcriptClean;
    QStringList lines = source.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // The indentation is the list's nesting: it stays as typed.
        qsizetype indent = 0;
        while (indent < line.size() &&
               (line[indent] == QLatin1Char(' ') || line[indent] == QLatin1Char('\t')))
            ++indent;
        icu::UnicodeString current = toIcu(line.mid(indent));
        for (const auto &pattern : patterns().noise)
            current = replaceAll(pattern.get(), current);
        const QString text = fromIcu(replaceAll(patterns().horizontalSpace.get(), current)).trimmed();
        line = text.isEmpty() ? QString() : line.left(indent) + text;
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QString displayText(const QString &transcriptClean, const QString &transcriptRaw)
{
    const QString clean = strip(transcriptClean);
    return clean.isEmpty() ? strip(transcriptRaw) : clean;
}

QString displayTextHead(const QString &transcriptClean, const QString &transcriptRaw, qsizetype minLength)
{
    // An empty head is an empty whole: a head is cut short only once it is long enough.
    minLength = qMax<qsizetype>(1, minLength);
    const QString clean = strippedHead(transcriptClean, minLength);
    return clean.isEmpty() ? strippedHead(transcriptRaw, minLength) : clean;
}

} // namespace NoiseMarkers
