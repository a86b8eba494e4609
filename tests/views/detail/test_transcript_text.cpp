/*
 * Tests the transcript text helpers and what a transcript card shows for a note. Each table runs
 * its rows under SCOPED_TRACE, so a failing row reports its name. Task extraction, struck original
 * words, paragraph splitting and word-count labels are checked as pure functions. The card tests
 * build a Note, render it through TranscriptCard or TranscriptCardContent, and compare the shown
 * text, the format of an emphasised run, and the cut flag. The parameterised suite sends one
 * six-word note through the plain, original and rich paths with the same limit, so all three must
 * agree on where the text is cut.
 */
#include "views/detail/TranscriptText.h"

#include "views/detail/CardText.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/TranscriptCardContent.h"

#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// One row of the task table: a trace name, the input text, and the lines expected in order.
struct TaskCase
{
    const char *name;
    QString text;
    QStringList expected;
};

// Joins "item number 1" to "item number count" with the separator. A newline gives lines and ". "
// gives sentences, so one builder tests both limits: with 14 items only the first 12 are expected.
QString numbered(int count, const QString &separator)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(u"item number "_s + QString::number(i));
    return lines.join(separator);
}

// Gives the same items unjoined, in the form extractTaskLines is expected to return.
QStringList firstItems(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(u"item number "_s + QString::number(i));
    return lines;
}

} // namespace

TEST(TranscriptText, ExtractTaskLines)
{
    // In the last row, the short line "x" is dropped and only one line is left. Extraction then
    // splits the whole text into sentences instead, keeping the leading "- " and the "\nx" that
    // the sentence split does not break.
    const TaskCase cases[] = {
        {"sentences of a single line", u"Call Anna. Buy milk! Ok?"_s, {u"Call Anna"_s, u"Buy milk"_s}},
        {"bullets and numbers removed, short lines dropped",
         u"- buy milk\n2) call Bob\n* fix"_s,
         {u"buy milk"_s, u"call Bob"_s}},
        {"a hyphen without blank stays", u"-buy more\n• second task"_s, {u"-buy more"_s, u"second task"_s}},
        {"nothing long enough", u"Ok. No."_s, {}},
        {"at most twelve lines", numbered(14, u"\n"_s), firstItems(12)},
        {"at most twelve sentences", numbered(14, u". "_s), firstItems(12)},
        {"one kept line falls back to sentences, prefixes kept",
         u"- one task here. Another one\nx"_s,
         {u"- one task here"_s, u"Another one\nx"_s}},
    };
    for (const TaskCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The result must match in content and order, so a row that keeps the right lines in
        // another order fails.
        EXPECT_EQ(TranscriptText::extractTaskLines(c.text), c.expected);
    }
}

TEST(TranscriptText, OriginalWordsStrikeWhatTheCleanUpRemoved)
{
    using Words = QList<TranscriptText::OriginalWord>;
    // One row: the raw and cleaned texts, and each raw word as written with whether it is drawn
    // struck.
    struct Case
    {
        const char *name;
        QString raw;
        QString clean;
        Words expected;
    };
    // In the rewritten-word row, "go" does not match "went", and every later raw word is then
    // struck even though "to the shop" appears in the clean text.
    const Case cases[] = {
        {"filler removed",
         u"um I think"_s,
         u"I think"_s,
         {{u"um"_s, true}, {u"I"_s, false}, {u"think"_s, false}}},
        {"case and punctuation do not count",
         u"I, see"_s,
         u"i see."_s,
         {{u"I,"_s, false}, {u"see"_s, false}}},
        {"no clean words strikes everything", u"a b"_s, QString(), {{u"a"_s, true}, {u"b"_s, true}}},
        {"a rewritten word stops the walk",
         u"go to the shop"_s,
         u"went to the shop"_s,
         {{u"go"_s, true}, {u"to"_s, true}, {u"the"_s, true}, {u"shop"_s, true}}},
        {"equal texts strike nothing",
         u"same  words"_s,
         u"same words"_s,
         {{u"same"_s, false}, {u"words"_s, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Words keep their punctuation as written ("I,"), while the match ignores case and
        // punctuation.
        EXPECT_EQ(TranscriptText::originalWords(c.raw, c.clean), c.expected);
    }
}

TEST(TranscriptText, ParagraphsAndWordCounts)
{
    // Runs of blank lines split paragraphs, empty paragraphs are dropped, and a heading marker
    // stays part of its paragraph.
    EXPECT_EQ(TranscriptText::paragraphs(u"# Plan\n\n\nbody\n\n"_s), (QStringList{u"# Plan"_s, u"body"_s}));
    EXPECT_EQ(TranscriptText::paragraphs(u"one line only"_s), QStringList{u"one line only"_s});

    struct Case
    {
        const char *name;
        QString text;
        QString label;
    };
    const Case cases[] = {
        {"empty", QString(), u"0 words"_s},
        {"single word is singular", u"word"_s, u"1 word"_s},
        {"runs of blanks and a trailing blank", u"two  words "_s, u"2 words"_s},
        {"line breaks do not separate", u"two\nlines"_s, u"1 word"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The count splits only on blanks, so "two\nlines" is one word; the label is singular only
        // for a count of 1.
        EXPECT_EQ(TranscriptText::wordCountLabel(TranscriptText::wordCount(c.text)), c.label);
    }
}

// A note without rich text shows its words as the user said them: only inline emphasis is
// read as Markdown, block syntax and leading numbers stay as written.
TEST(TranscriptText, PlainRenderingShowsWhatWasWritten)
{
    struct Case
    {
        const char *name;
        QString written;
        QString shown;
        QString emphasised; // the run drawn bold or italic, if any
        bool bold = false;
    };
    const Case cases[] = {
        {"leading digits", u"3 things to do today"_s, u"3 things to do today"_s, {}},
        {"a year", u"1983 was the year"_s, u"1983 was the year"_s, {}},
        {"numbered item", u"1. item"_s, u"1. item"_s, {}},
        {"numbered item with a parenthesis", u"2) item"_s, u"2) item"_s, {}},
        {"hyphen item", u"- item"_s, u"- item"_s, {}},
        {"star item", u"* item"_s, u"* item"_s, {}},
        {"plus item", u"+ item"_s, u"+ item"_s, {}},
        {"level-one heading", u"# heading"_s, u"heading"_s, {}},
        {"level-three heading", u"### heading"_s, u"### heading"_s, {}},
        {"quote", u"> quote"_s, u"> quote"_s, {}},
        {"rule", u"---"_s, u"---"_s, {}},
        {"fence", u"```code"_s, u"```code"_s, {}},
        {"tilde fence", u"~~~"_s, u"~~~"_s, {}},
        {"code span opening the paragraph", u"`make test` passes"_s, u"make test passes"_s, {}},
        {"code span in triple backticks", u"```make```"_s, u"make"_s, {}},
        {"a tilde before a number", u"~5 minutes"_s, u"~5 minutes"_s, {}},
        {"bold opening the paragraph", u"**Bug:** it crashes"_s, u"Bug: it crashes"_s, u"Bug:"_s, true},
        {"bold then words", u"**bold** rest"_s, u"bold rest"_s, u"bold"_s, true},
        {"italic", u"*it*"_s, u"it"_s, u"it"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clean and raw text are equal and there is no formatted data, so the card takes its plain
        // rendering.
        Note note;
        note.transcriptClean = c.written;
        note.transcriptRaw = c.written;
        const TranscriptCard card(note, {});
        EXPECT_EQ(card.transcriptShown(), c.shown);
        if (c.emphasised.isEmpty())
            continue;
        const CardText *text = card.findChild<CardText *>();
        ASSERT_TRUE(text);
        // Assumes the emphasised run appears in the shown text, since indexOf would give -1
        // otherwise.
        const int at = int(c.shown.indexOf(c.emphasised));
        QTextCursor cursor(text->document());
        // QTextCursor::charFormat reports the character before the position, so at + 1 reads the
        // first emphasised character.
        cursor.setPosition(at + 1);
        const QTextCharFormat format = cursor.charFormat();
        // A bold row must be bold and not italic; an italic row must be italic and not bold.
        EXPECT_EQ(format.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_EQ(format.fontItalic(), !c.bold);
    }
}

// One row: the length limit, the plain and original start joined by spaces, the rich start with
// one word per paragraph, and whether a cut is reported.
struct ShownStart
{
    const char *name;
    qsizetype longest;
    QString plain; // what the plain rendering and the original show
    QString rich;  // what the rich text shows, a paragraph a word
    bool cut;
};

// Prints only the row name, so gtest reports name the row instead of dumping its bytes.
void PrintTo(const ShownStart &row, std::ostream *out)
{
    *out << row.name;
}

class ShownStartOfText : public ::testing::TestWithParam<ShownStart>
{
};

// Each text of a note too long to show whole comes as its start, cut after a word (or, one
// word too long, inside it; a rich text's first paragraph always); a text that fits comes whole.
TEST_P(ShownStartOfText, IsCutAfterAWordAndSaysSo)
{
    const ShownStart &row = GetParam();
    Note note;
    // The six words take 27 characters, so a limit of 27 fits them whole.
    note.transcriptRaw = note.transcriptClean = u"one two three four five six"_s;
    bool cut = false;
    QStringList runs;
    for (const TranscriptCardContent::Paragraph &paragraph :
         TranscriptCardContent::paragraphsOf(note.displayText(), row.longest, cut))
        runs += paragraph.runs;
    EXPECT_EQ(runs.join(u" "_s), row.plain);
    EXPECT_EQ(cut, row.cut);

    const QList<TranscriptCardContent::OriginalRun> original =
        TranscriptCardContent::originalOf(note, row.longest, cut);
    EXPECT_EQ(original.first().text.trimmed(), row.plain);
    EXPECT_EQ(cut, row.cut);

    // Copies the clean text before replacing spaces with newlines, so each word becomes its own
    // rich paragraph and transcriptClean stays unchanged.
    note.formattedTranscriptData =
        RtfWriter::write(RichTextDocument::fromPlainText(QString(note.transcriptClean).replace(u' ', u'\n')));
    const auto rich = TranscriptCardContent::richRunsOf(note, row.longest, cut);
    ASSERT_TRUE(rich.has_value());
    EXPECT_EQ(rich->first().text.toPlainText(), row.rich);
    EXPECT_EQ(cut, row.cut);
}

// With a limit of 12, "one two three" needs 13 characters, so the start stops after "two". With a
// limit of 2, no word fits: the plain start is cut inside "on", while the rich start keeps its
// whole first paragraph "one".
INSTANTIATE_TEST_SUITE_P(Table, ShownStartOfText,
                         ::testing::Values(ShownStart{"fits", 27, u"one two three four five six"_s,
                                                      u"one\ntwo\nthree\nfour\nfive\nsix"_s, false},
                                           ShownStart{"cutAfterAWord", 12, u"one two"_s, u"one\ntwo"_s, true},
                                           ShownStart{"oneWordLongerThanAll", 2, u"on"_s, u"one"_s, true}),
                         [](const auto &info) { return std::string(info.param.name); });
