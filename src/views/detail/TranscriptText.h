#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the transcript card and the edit toolbar work out from a note's text.
namespace TranscriptText {

inline constexpr qsizetype maxTaskLines = 12;

// Up to twelve task lines: the lines of the text without their bullet or number when at least
// two of them are long enough, else the sentences of the text.
QStringList extractTaskLines(const QString &text);

// The paragraphs of the plain rendering: split at blank lines, line feeds trimmed, empty
// ones dropped.
QStringList paragraphs(const QString &text);

struct OriginalWord
{
    QString text;
    bool removed = false;

    bool operator==(const OriginalWord &) const = default;
};
// The raw words in order, each marked removed unless the in-order walk over the clean words
// finds it (case and surrounding punctuation do not count).
QList<OriginalWord> originalWords(const QString &raw, const QString &clean);

struct TextRange
{
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const TextRange &) const = default;
};
// The same walk as the "Original transcript" box shows it: every raw word followed by one
// blank, and where the removed words lie in that text, in order.
struct OriginalText
{
    QString text;
    QList<TextRange> removed;
};
OriginalText originalText(const QString &raw, const QString &clean);

// A paragraph as Markdown that keeps only its inline syntax: whatever would open a block (a
// heading, a quote, a list item, a rule, a fence) is escaped at its punctuation, so it shows
// as written, and line breaks stay line breaks.
QString inlineOnlyMarkdown(const QString &paragraph);

// Where a paragraph too long to lay out in one piece is cut, so that no piece holds more than
// about `longest` characters: at the blanks after sentence ends, else after words. Qt lays
// out and paints a paragraph of a megabyte several times slower than the same text in pieces
// of tens of thousands; a plain note's display text is one paragraph, however long.
QList<qsizetype> longLineBreaks(const QString &text, qsizetype longest);
// The paragraph cut into pieces there, each with its line breaks as the pieces will show them.
QStringList longLinePieces(const QString &text, qsizetype longest);
// Consecutive pieces joined with `separator` into runs of at most about `longest` characters
// (a longer piece stays whole): each run is laid out in a document of its own, as no document
// may grow too tall (see CardText).
QStringList joinedRuns(const QStringList &pieces, const QString &separator, qsizetype longest);

// Words between single blanks; line breaks and tabs do not separate.
qsizetype wordCount(const QString &text);
// "1 word", "0 words", "12 words".
QString wordCountLabel(qsizetype count);

// User-perceived characters (grapheme clusters).
qsizetype perceivedLength(const QString &text);

} // namespace TranscriptText
