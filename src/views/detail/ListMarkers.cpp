/*
 * Text helpers for the editor's lists: they trim horizontal space, read a line's leading spaces
 * and tabs, work out the marker that continues a bullet or numbered line, recognise lines holding
 * only a marker, and rewrite a line as the item at a given position of a bullet or numbered list.
 * Each pattern is compiled once, in a function-level static.
 */
#include "views/detail/ListMarkers.h"

#include "services/text/IcuRegex.h"

#include <limits>

namespace {

const IcuRegex &numberedLine()
{
    // Groups: the indentation, the digits, then "." or ")"; whitespace must follow the marker, so
    // "3.x" is no item.
    static const IcuRegex regex(QStringLiteral("^(\\s*)(\\d+)([.)])\\s"));
    return regex;
}

const IcuRegex &emptyNumberedItem()
{
    static const IcuRegex regex(QStringLiteral("^\\d+[.)]\\s*$"));
    return regex;
}

const IcuRegex &bareNumber()
{
    static const IcuRegex regex(QStringLiteral("^\\d+[.)]$"));
    return regex;
}

const IcuRegex &oldBullet()
{
    // A leading hyphen, bullet or asterisk with at least one space after it, as stripped when a
    // line is made a list item again.
    static const IcuRegex regex(QStringLiteral("^[-\u2022*]\\s+"));
    return regex;
}

const IcuRegex &oldNumber()
{
    static const IcuRegex regex(QStringLiteral("^\\d+[.)]\\s+"));
    return regex;
}

bool isHorizontalSpace(QChar c)
{
    // Line and paragraph breaks are not horizontal space, so trimming stops at them.
    return c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar::LineSeparator &&
        c != QChar::ParagraphSeparator && c.isSpace();
}

bool matches(const IcuRegex &regex, const QString &text)
{
    return !regex.findAll(text).isEmpty();
}

QString text(const QString &source, const IcuRegex::Span &span)
{
    return source.mid(span.start, span.end - span.start);
}

// The text without one match of `regex` at its start (the patterns are anchored).
QString withoutPrefix(const IcuRegex &regex, const QString &text)
{
    const QList<IcuRegex::Match> found = regex.findAll(text);
    return found.isEmpty() ? text : text.mid(found.first().whole.end);
}

std::optional<qint64> asciiNumber(const QString &digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Checked before multiplying: with value 922337203685477580 and digit 8, the result would
        // pass the qint64 maximum, so nullopt.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

namespace ListMarkers {

QString trimHorizontal(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString indentation(const QString &line)
{
    // Only spaces and tabs count here, a narrower test than trimHorizontal's, so a continuation
    // copies exactly these characters.
    qsizetype length = 0;
    while (length < line.size() && (line[length] == QLatin1Char(' ') || line[length] == QLatin1Char('\t')))
        ++length;
    return line.left(length);
}

std::optional<QString> bulletContinuation(const QString &line)
{
    const QString trimmed = trimHorizontal(line);
    // The bare marker, bulletPrefix without its spaces, also counts as a bullet line, as do lines
    // starting "- " or "* ".
    const bool bullet = trimmed.startsWith(bulletPrefix) || trimmed == bulletPrefix.trimmed() ||
        trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("* "));
    if (!bullet)
        return std::nullopt;
    // The continuation keeps the line's own marker character; other bullet lines get bulletPrefix.
    if (trimmed.startsWith(QLatin1Char('-')))
        return indentation(line) + QStringLiteral("- ");
    if (trimmed.startsWith(QLatin1Char('*')))
        return indentation(line) + QStringLiteral("* ");
    return indentation(line) + bulletPrefix;
}

std::optional<QString> numberedContinuation(const QString &line)
{
    const QList<IcuRegex::Match> found = numberedLine().findAll(line);
    if (found.isEmpty())
        return std::nullopt;
    const IcuRegex::Match &match = found.first();
    const std::optional<qint64> number = asciiNumber(text(line, match.groups[1]));
    // The largest number has no successor: Return then stays a plain line break.
    if (!number || *number == std::numeric_limits<qint64>::max())
        return std::nullopt;
    // Example: "  9) milk" gives "  10) ", keeping the indentation and the closing character.
    return text(line, match.groups[0]) + QString::number(*number + 1) + text(line, match.groups[2]) +
        QLatin1Char(' ');
}

bool isEmptyNumberedItem(const QString &trimmedLine)
{
    // Takes a trimmed line: "4." and "4. " match, "4. x" does not.
    return matches(emptyNumberedItem(), trimmedLine);
}

bool isBareMarker(const QString &trimmedLine)
{
    return trimmedLine == bulletPrefix.trimmed() || matches(bareNumber(), trimmedLine);
}

QString listLine(qsizetype position, const QString &line, bool numbered)
{
    const QString trimmed = trimHorizontal(line);
    // Blank lines come back unchanged, spaces and all, and never become empty items.
    if (trimmed.isEmpty())
        return line;
    // An old bullet is stripped first, then an old number. Example: position 2, numbered, and the
    // line "\t- 3. eggs" give "\t3. eggs".
    const QString content = withoutPrefix(oldNumber(), withoutPrefix(oldBullet(), trimmed));
    const QString marker = numbered ? QString::number(position + 1) + QStringLiteral(". ") : bulletPrefix;
    return indentation(line) + marker + content;
}

} // namespace ListMarkers
