#include "model/NoiseMarkers.h"

#include <QStringList>

#include <unicode/regex.h>
#include <unicode/uchar.h>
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

struct NoisePattern
{
    QChar opener; // every marker of the pattern starts with it
    std::unique_ptr<icu::RegexPattern> pattern;
};

struct Patterns
{
    std::array<NoisePattern, 5> noise;

    Patterns()
    {
        static const std::pair<char16_t, const char16_t *> sources[] = {
            {u'[', u"(?i)\\[\\s*blank[_\\-\\s]*audio\\s*\\]"},
            {u'<', u"(?i)<\\s*blank[_\\-\\s]*audio\\s*>"},
            {u'(', u"(?i)\\(\\s*blank[_\\-\\s]*audio\\s*\\)"},
            {u'[', u"(?i)\\[\\s*silence\\s*\\]"},
            {u'<', u"(?i)<\\s*silence\\s*>"},
        };
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = {QChar(sources[i].first), compile(sources[i].second)};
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
    // Never destroyed: a worker may still be stripping a long transcript with them while the
    // process exits.
    static const Patterns *const instance = new Patterns;
    return *instance;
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

// Each marker becomes a blank. A transcript of a megabyte is read on the main thread when its
// note is shown: the patterns run only when their first character occurs at all.
QString withoutNoise(const QString &text)
{
    QString result = text;
    for (const NoisePattern &noise : patterns().noise) {
        if (result.contains(noise.opener))
            result = fromIcu(replaceAll(noise.pattern.get(), toIcu(result)));
    }
    return result;
}

// Runs of white space as one blank, none at either end; white space in the sense of the
// regular expressions' \s and of QString::trimmed (the Unicode White_Space property).
QString collapsed(const QString &text, bool (*isSpace)(QChar))
{
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    QChar *const start = out;
    bool blankPending = false;
    for (const QChar c : text) {
        if (isSpace(c)) {
            blankPending = out != start;
            continue;
        }
        if (blankPending)
            *out++ = QLatin1Char(' ');
        blankPending = false;
        *out++ = c;
    }
    result.truncate(out - start);
    return result;
}

bool isWhiteSpace(QChar c)
{
    if (c.unicode() < 0x80)
        return c == QLatin1Char(' ') || (c.unicode() >= 0x09 && c.unicode() <= 0x0d);
    return u_isUWhiteSpace(c.unicode());
}

// \h: white space that is not a line break.
bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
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

// The most of a transcript a head is worked out from. Within a run of markers a head grows
// by nothing, however much of the run is stripped, and every marker costs a pass of the
// patterns: a text made mostly of them would otherwise be read to its end for a preview.
qsizetype headReadLimit(qsizetype minLength)
{
    constexpr qsizetype factor = 4;
    constexpr qsizetype smallest = 16 * 1024;
    return qMax(factor * minLength, smallest);
}

// The last place at or before `length` where the text can be cut: right after a character
// that no marker and no run of white space holds; 0 where there is none.
qsizetype safeCut(const QString &text, qsizetype length)
{
    qsizetype cut = qMin(length, text.size());
    while (cut > 0 && markerCharacters().contains(text.at(cut - 1).unicode()))
        --cut;
    return cut;
}

struct Head
{
    QString text;
    // Whether the head is all the text strips to.
    bool whole = false;
};

Head strippedHead(const QString &text, qsizetype minLength)
{
    const qsizetype limit = headReadLimit(minLength);
    if (text.size() <= limit)
        return {NoiseMarkers::strip(text), true};
    for (qsizetype length = qMax<qsizetype>(2 * minLength, 1024);; length = qMin(4 * length, limit)) {
        QString head = NoiseMarkers::strip(text.left(safeCut(text, length)));
        if (head.size() >= minLength || length == limit)
            return {head, false};
    }
}

} // namespace

namespace NoiseMarkers {

QString collapseWhitespace(const QString &text)
{
    return collapsed(text, isWhiteSpace);
}

QString strip(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return collapsed(withoutNoise(text), isWhiteSpace);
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
        const QString text = collapsed(withoutNoise(line.mid(indent)), isHorizontalSpace).trimmed();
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

QString displayTextHead(const QString &transcriptClean, const QString &transcriptRaw, qsizetype minLength,
                        bool *whole)
{
    // An empty head is an empty whole: a head is cut short only once it is long enough.
    minLength = qMax<qsizetype>(1, minLength);
    Head head = strippedHead(transcriptClean, minLength);
    // A clean transcript whose start strips to nothing may still hold words further on: only
    // one known to strip to nothing gives way to the raw one.
    if (head.text.isEmpty() && head.whole)
        head = strippedHead(transcriptRaw, minLength);
    if (whole)
        *whole = head.whole;
    return head.text;
}

QString displayTextPreview(const QString &transcriptClean, const QString &transcriptRaw, qsizetype length)
{
    bool whole = false;
    const QString head = displayTextHead(transcriptClean, transcriptRaw, length, &whole);
    if (whole || head.size() >= length)
        return head.left(length);
    return head + QChar(0x2026);
}

} // namespace NoiseMarkers
