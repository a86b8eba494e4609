/*
 * Table tests for Categorizer::categorize, which scores text against keyword phrases per category
 * and returns the winning category with a confidence, and for countMatches.
 */
#include "services/text/Categorizer.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Categorizer, Table)
{
    // The expected values match a confidence equal to the winner's share of all phrase matches: a
    // two-way tie gives 0.5, the four-way tie gives 0.25, and no match gives uncategorized with 0.
    // Ties go to a fixed category order, matching ignores case and finds phrases inside words, and
    // repeating a phrase adds nothing.
    struct Case
    {
        const char *name;
        const char *text;
        NoteCategory category;
        float confidence;
    } cases[] = {
        {"Empty", "", NoteCategory::uncategorized, 0.0f},
        {"NoPhrase", "Hello there", NoteCategory::uncategorized, 0.0f},
        {"OverlappingPhrasesEachCount", "I need to buy milk", NoteCategory::task, 1.0f},
        {"RepetitionAddsNothing", "buy buy buy", NoteCategory::task, 1.0f},
        {"TieGoesToMeetingBeforeIdea", "We agreed on the feature", NoteCategory::meeting, 0.5f},
        {"FourWayTie", "FYI the team should brainstorm", NoteCategory::task, 0.25f},
        {"SubstringInsideWord", "the recorder broke", NoteCategory::task, 1.0f},
        {"SubstringAcrossWords", "today it rained", NoteCategory::journal, 1.0f},
        {"CaseIgnored", "MEETING NOTES", NoteCategory::meeting, 1.0f},
        {"TypographicApostropheMissesPhrase", "I\u2019m feeling fine", NoteCategory::journal, 1.0f},
        {"TypographicApostropheScoresNothing", "wouldn\u2019t it be nice", NoteCategory::uncategorized, 0.0f},
        {"PlainApostropheMatches", "wouldn't it be nice", NoteCategory::idea, 1.0f},
        {"ReferenceBeatsJournalOnTie", "the password, i feel", NoteCategory::reference, 0.5f},
        {"IdeaBeatsReferenceOnTie", "what if the url", NoteCategory::idea, 0.5f},
        {"BestScoreWins", "dear diary i feel grateful, we should meet", NoteCategory::journal, 0.75f},
        {"EmojiAndUnicode", "\U0001F600 R\u00c9UNION meeting", NoteCategory::meeting, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A typographic apostrophe is a different character from the plain one, so phrases written
        // with "'" miss it.
        const auto [category, confidence] = Categorizer::categorize(QString::fromUtf8(c.text));
        EXPECT_EQ(category, c.category);
        EXPECT_FLOAT_EQ(confidence, c.confidence);
    }
}

TEST(Categorizer, CountMatchesIsLiteralAndCaseSensitive)
{
    // "need to buy" scores 3 because overlapping task phrases each count; the upper-case version
    // scores 0, so the case folding seen in categorize is not done inside countMatches.
    EXPECT_EQ(Categorizer::countMatches(QStringLiteral("need to buy"), Categorizer::taskKeywords()), 3);
    EXPECT_EQ(Categorizer::countMatches(QStringLiteral("NEED TO"), Categorizer::taskKeywords()), 0);
}

} // namespace
