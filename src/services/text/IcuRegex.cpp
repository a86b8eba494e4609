/*
 * Wraps a compiled ICU regular expression for use on QStrings. The constructor compiles once and
 * leaves the pattern empty on error, after which findAll returns no matches and replaceAll returns
 * its input. Each call builds a fresh matcher over a UText reading the QString's UTF-16 buffer
 * directly, so reported positions are QString indices; the text is held by reference for the whole
 * call, keeping that buffer alive.
 */
#include "services/text/IcuRegex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

namespace {

// A read-only UText over the QString's own UTF-16 buffer: no copy per match.
struct QStringUText
{
    explicit QStringUText(const QString &text)
    {
        UErrorCode status = U_ZERO_ERROR;
        // The UText points into text's own buffer, so the QString must outlive this object and
        // stay unchanged.
        ut = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
        if (U_FAILURE(status))
            ut = nullptr;
    }
    ~QStringUText()
    {
        if (ut)
            utext_close(ut);
    }
    UText *ut = nullptr;
};

} // namespace

IcuRegex::IcuRegex(const QString &pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    // Passing false makes the UnicodeString alias pattern's buffer read-only, without a copy and
    // without needing a terminator; compile reads it before the constructor returns.
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(pattern.utf16()), pattern.size());
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, flags, parseError, status));
    // On a parse error m_pattern stays empty and every later call falls back to its no-match
    // result.
    if (U_SUCCESS(status))
        m_pattern = std::move(compiled);
}

IcuRegex::~IcuRegex() = default;

QList<IcuRegex::Match> IcuRegex::findAll(const QString &text) const
{
    QList<Match> matches;
    if (!m_pattern)
        return matches;
    QStringUText input(text);
    if (!input.ut)
        return matches;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(status));
    if (U_FAILURE(status))
        return matches;
    matcher->reset(input.ut);
    const int groupCount = matcher->groupCount();
    matches.reserve(16);
    // find stops at the end of input or on error; an error mid-loop ends the list with the matches
    // found so far.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.whole = {qsizetype(matcher->start64(status)), qsizetype(matcher->end64(status))};
        for (int group = 1; group <= groupCount; ++group) {
            const int64_t start = matcher->start64(group, status);
            const int64_t end = matcher->end64(group, status);
            // A group that took no part reports start -1 and is stored as a default Span, so each
            // group keeps its place by number.
            match.groups.append(start < 0 ? Span{} : Span{qsizetype(start), qsizetype(end)});
        }
        // A failed position query drops this match and stops the search.
        if (U_FAILURE(status))
            break;
        matches.append(match);
    }
    return matches;
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacement) const
{
    if (!m_pattern)
        return text;
    QStringUText input(text);
    if (!input.ut)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(status));
    if (U_FAILURE(status))
        return text;
    matcher->reset(input.ut);
    QString result;
    qsizetype position = 0;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const qsizetype start = qsizetype(matcher->start64(status));
        const qsizetype end = qsizetype(matcher->end64(status));
        if (U_FAILURE(status))
            return text;
        // result stays null until the first match, which lets the check below tell "no match"
        // apart from an empty result.
        if (result.isNull())
            result.reserve(text.size());
        // Copies the text between the previous match end and this match start; the replacement
        // goes in literally, with no group references.
        result.append(QStringView(text).mid(position, start - position));
        result.append(replacement);
        position = end;
    }
    // An error that ended the loop discards the partial result and returns the input unchanged.
    if (U_FAILURE(status))
        return text;
    // No match at all returns the input itself.
    if (position == 0 && result.isNull())
        return text;
    result.append(QStringView(text).mid(position));
    return result;
}

QString IcuRegex::escape(const QString &text)
{
    // A backslash before any ASCII character that is not a letter or digit makes it literal in
    // ICU; letters, digits and everything outside ASCII are literal already.
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain =
            u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        // Example: "a.b (c)" becomes "a\.b \(c\)"; the space (0x20) and control characters stay
        // bare.
        if (!plain && u >= 0x21 && u < 0x7f)
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}
