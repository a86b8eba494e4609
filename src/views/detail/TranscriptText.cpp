/*
 * Works out what the transcript card and the edit toolbar show from a note's text: task lines or
 * sentences, blank-line paragraphs, the raw transcript's words marked against the cleaned one,
 * paragraphs escaped down to inline Markdown, cut points and runs for very long paragraphs, and
 * word and grapheme counts. One in-order walk feeds both originalWords and originalText. The
 * long-paragraph helpers chain: longLineBreaks finds the positions, longLinePieces cuts at them,
 * and joinedRuns groups the pieces. Each pattern is compiled once into a function-local static
 * regex that lives until the process ends.
 */
#include "views/detail/TranscriptText.h"

#include "services/text/IcuRegex.h"

#include <QTextBoundaryFinder>

namespace {

// These lengths count grapheme clusters through perceivedLength, not UTF-16 units, so a letter
// with a combining accent counts once.
constexpr qsizetype minTaskLineLength = 4;
constexpr qsizetype minTaskLines = 2;
constexpr qsizetype minSentenceLength = 4; // "more than 3 characters"

// Never destroyed: a long note's texts are worked out on a worker, which may still be at it
// while the process exits.
const IcuRegex &lasting(const QString &pattern)
{
    // Each call allocates a new regex; every caller here keeps the reference in a function-local
    // static, so each pattern is compiled once.
    return *new IcuRegex(pattern);
}

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs are trimmed, unlike QString::trimmed, so line feeds and other whitespace
// stay.
QString trimBlanksAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankOrTab(text[start]))
        ++start;
    while (end > start && isBlankOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Only line feeds are stripped, so the leading blanks of a paragraph's first line survive for
// inlineOnlyMarkdown to keep as no-break spaces.
QString trimLineFeeds(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == QLatin1Char('\n'))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char('\n'))
        --end;
    return text.mid(start, end - start);
}

// Trims punctuation from both ends only, so "don't," gives "don't"; a word made only of
// punctuation gives an empty view.
QStringView trimmedOfPunctuation(QStringView word)
{
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && word[start].isPunct())
        ++start;
    while (end > start && word[end - 1].isPunct())
        --end;
    return word.sliced(start, end - start);
}

// Whether a raw word, in lower case, is the clean word (already in lower case).
bool sameKey(QStringView raw, QStringView lowerClean)
{
    // ASCII is compared one character at a time without allocating; a length mismatch or any
    // non-ASCII character falls back to a full toLower, because Unicode lowering can change the
    // length.
    if (raw.size() != lowerClean.size())
        return raw.toString().toLower() == lowerClean;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (c >= 0x80)
            return raw.toString().toLower() == lowerClean;
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (lower != lowerClean[i].unicode())
            return false;
    }
    return true;
}

// The in-order walk of the "Original transcript" box: `visit(word, removed)` for each raw word.
template<typename Visit>
void walkOriginalWords(const QString &raw, const QString &clean, Visit visit)
{
    // A transcript can hold millions of words: they are looked at in place.
    const QString lowerClean = clean.toLower();
    // These views point into lowerClean, which has to outlive cleanWords.
    QList<QStringView> cleanWords;
    for (const QStringView word : QStringView(lowerClean).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
        cleanWords.append(trimmedOfPunctuation(word));
    // The cursor moves only on a match. Raw "um so we go" against clean "So we go." keeps so, we
    // and go and marks um removed. A clean word that no later raw word matches stalls the cursor,
    // and every raw word after it is marked removed.
    qsizetype cursor = 0;
    for (const QStringView word : QStringView(raw).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool kept =
            cursor < cleanWords.size() && sameKey(trimmedOfPunctuation(word), cleanWords[cursor]);
        if (kept)
            ++cursor;
        visit(word, !kept);
    }
}

// The patterns passed in are anchored with ^, so only a prefix at the very start is cut.
QString withoutPrefix(const IcuRegex &regex, const QString &text)
{
    const QList<IcuRegex::Match> found = regex.findAll(text);
    return found.isEmpty() ? text : text.mid(found.first().whole.end);
}

QStringList taskLines(const QString &text)
{
    static const IcuRegex &bullet = lasting(QStringLiteral("^[-\u2022*]\\s+"));
    static const IcuRegex &number = lasting(QStringLiteral("^\\d+[.)]\\s+"));
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString item =
            trimBlanksAndTabs(withoutPrefix(number, withoutPrefix(bullet, trimBlanksAndTabs(line))));
        if (TranscriptText::perceivedLength(item) >= minTaskLineLength)
            kept.append(item);
    }
    return kept;
}

QStringList sentences(const QString &text)
{
    static const IcuRegex &terminator = lasting(QStringLiteral("[.!?]"));
    QStringList kept;
    qsizetype start = 0;
    QList<IcuRegex::Match> ends = terminator.findAll(text);
    // A match at the text's end closes the last piece, so text without any terminator still yields
    // one sentence.
    ends.append(IcuRegex::Match{{text.size(), text.size()}, {}});
    for (const IcuRegex::Match &end : ends) {
        // Every . ! or ? ends a piece, a decimal point included: "v1.2 is out" gives "v1", dropped
        // as too short, and "2 is out".
        const QString piece = text.mid(start, end.whole.start - start).trimmed();
        start = end.whole.end;
        if (TranscriptText::perceivedLength(piece) >= minSentenceLength)
            kept.append(piece);
    }
    return kept;
}

bool endsMarker(const QString &line, qsizetype at)
{
    // A marker counts only before a blank, a tab or the line's end, so "*a" is left alone.
    return at >= line.size() || line[at] == QLatin1Char(' ') || line[at] == QLatin1Char('\t');
}

// Three or more backticks or tildes open a fenced code block; after backticks, the rest of
// the line may hold no backtick ("```make```" is a code span).
bool opensFence(const QString &line)
{
    const QChar marker = line[0];
    qsizetype run = 0;
    while (run < line.size() && line[run] == marker)
        ++run;
    constexpr qsizetype shortestFence = 3;
    return run >= shortestFence && (marker == QLatin1Char('~') || !line.mid(run).contains(marker));
}

// Where a backslash keeps the line from opening a block, or -1 when it opens none. Only
// punctuation is escaped: CommonMark leaves a backslash before anything else in the text.
qsizetype blockMarkerEscape(const QString &line, qsizetype first)
{
    // Three or more of the same -, * or _, with blanks or tabs allowed between them and nothing
    // else on the line.
    static const IcuRegex &rule = lasting(QStringLiteral("^([-*_])(?:[ \\t]*\\1){2,}[ \\t]*$"));
    // Up to nine digits, then . or ), then a blank or the end; the captured group is the
    // delimiter, so "12) x" becomes "12\) x".
    static const IcuRegex &ordered = lasting(QStringLiteral("^[0-9]{1,9}([.)])(?:[ \\t]|$)"));
    static const IcuRegex &linkDefinition = lasting(QStringLiteral("^\\[[^\\]]*\\]:"));
    const QString rest = line.mid(first);
    const QChar c = rest[0];
    switch (c.unicode()) {
    case '#':
    case '>':
    case '-':
    case '+':
    case '=':
    case '|':
        // These are escaped whatever follows them, so "-word" and "#tag" are escaped too.
        return first;
    case '`':
    case '~':
        // Only a run of three opens a fence; a backtick before a word opens a code span.
        return opensFence(rest) ? first : -1;
    case '*':
    case '_':
        // "**Bug:**" and "_it_" open emphasis and stay; "* item" and "***" would be blocks.
        if ((c == QLatin1Char('*') && endsMarker(rest, 1)) || !rule.findAll(rest).isEmpty())
            return first;
        return -1;
    case '[':
        return linkDefinition.findAll(rest).isEmpty() ? -1 : first;
    default:
        break;
    }
    if (c.isDigit()) {
        const QList<IcuRegex::Match> found = ordered.findAll(rest);
        if (!found.isEmpty())
            return first + found.first().groups.first().start;
    }
    return -1;
}

} // namespace

namespace TranscriptText {

QStringList extractTaskLines(const QString &text)
{
    QStringList lines = taskLines(text);
    // Fewer than two lines surviving switches to sentences; either list is then capped at
    // maxTaskLines.
    if (lines.size() < minTaskLines)
        lines = sentences(text);
    return lines.mid(0, maxTaskLines);
}

QStringList paragraphs(const QString &text)
{
    QStringList kept;
    // Three line feeds in a row leave a leading "\n" in the next piece, which trimLineFeeds
    // removes.
    for (const QString &piece : text.split(QStringLiteral("\n\n"))) {
        const QString paragraph = trimLineFeeds(piece);
        if (!paragraph.isEmpty())
            kept.append(paragraph);
    }
    return kept;
}

QList<OriginalWord> originalWords(const QString &raw, const QString &clean)
{
    QList<OriginalWord> words;
    walkOriginalWords(raw, clean, [&words](QStringView word, bool removed) {
        words.append({word.toString(), removed});
    });
    return words;
}

OriginalText originalText(const QString &raw, const QString &clean)
{
    OriginalText original;
    // Each word adds itself and one blank, and words in raw are at least one blank apart, so the
    // result is at most raw.size() + 1 long.
    original.text.reserve(raw.size() + 1);
    walkOriginalWords(raw, clean, [&original](QStringView word, bool removed) {
        const qsizetype start = original.text.size();
        original.text.append(word);
        if (removed)
            original.removed.append({start, original.text.size()});
        original.text.append(QLatin1Char(' '));
    });
    return original;
}

QString inlineOnlyMarkdown(const QString &paragraph)
{
    QStringList lines = paragraph.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        qsizetype first = 0;
        while (first < line.size() && line[first].isSpace())
            ++first;
        // Leading blanks would make an indented code block; shown as written instead.
        line.replace(0, first, QString(first, QChar::Nbsp));
        if (first >= line.size())
            continue;
        const qsizetype escape = blockMarkerEscape(line, first);
        if (escape >= 0)
            line.insert(escape, QLatin1Char('\\'));
    }
    // A backslash before a line feed is a CommonMark hard line break, so every line break of the
    // paragraph shows.
    return lines.join(QStringLiteral("\\\n"));
}

QList<qsizetype> longLineBreaks(const QString &text, qsizetype longest)
{
    QList<qsizetype> breaks;
    qsizetype lineStart = 0;
    while (text.size() - lineStart > longest) {
        const qsizetype limit = lineStart + longest;
        const qsizetype earliest = lineStart + longest / 2;
        qsizetype at = -1;
        qsizetype afterWord = -1;
        // Searches back from the limit to just past the window's middle, so no piece is cut
        // shorter than half of longest. With longest 10, "Hi there. Big dog runs" breaks at 9,
        // after the full stop, then at 17, after a word, giving "Hi there.", "Big dog" and "runs".
        for (qsizetype i = limit; i > earliest; --i) {
            if (text[i] != QLatin1Char(' '))
                continue;
            if (afterWord < 0)
                afterWord = i;
            const QChar before = text[i - 1];
            if (before == QLatin1Char('.') || before == QLatin1Char('!') || before == QLatin1Char('?')) {
                at = i;
                break;
            }
        }
        if (at < 0)
            at = afterWord;
        if (at < 0) {
            // Skips a whole window with no break, so that piece can exceed longest.
            lineStart = limit; // one long word: left whole
            continue;
        }
        breaks.append(at);
        lineStart = at + 1;
    }
    return breaks;
}

QStringList longLinePieces(const QString &text, qsizetype longest)
{
    QStringList pieces;
    qsizetype from = 0;
    for (const qsizetype at : longLineBreaks(text, longest)) {
        // The blank at each break belongs to neither piece.
        pieces.append(text.mid(from, at - from));
        from = at + 1;
    }
    pieces.append(text.mid(from));
    return pieces;
}

QStringList joinedRuns(const QStringList &pieces, const QString &separator, qsizetype longest)
{
    QStringList runs;
    QStringList run;
    qsizetype length = 0;
    for (const QString &piece : pieces) {
        // A run closes before any piece that would take it past longest. With pieces "aaa", "bb"
        // and "cccc", separator " " and longest 7, the runs are "aaa bb" (6) and "cccc"; a single
        // piece longer than longest forms its own run.
        if (!run.isEmpty() && length + separator.size() + piece.size() > longest) {
            runs.append(run.join(separator));
            run.clear();
            length = 0;
        }
        length += (run.isEmpty() ? 0 : separator.size()) + piece.size();
        run.append(piece);
    }
    // An empty list of pieces still gives one empty run.
    if (!run.isEmpty() || runs.isEmpty())
        runs.append(run.join(separator));
    return runs;
}

qsizetype wordCount(const QString &text)
{
    // Counted in place: the toolbar counts a megabyte of text after every keystroke.
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // Only U+0020 separates words, so "a\nb" counts 1 and "a  b" counts 2.
        const bool blank = c == QLatin1Char(' ');
        count += !blank && !inWord;
        inWord = !blank;
    }
    return count;
}

QString wordCountLabel(qsizetype count)
{
    // Only a count of exactly 1 takes the singular.
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // One count per boundary after the start, so "abc" gives 3.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace TranscriptText
