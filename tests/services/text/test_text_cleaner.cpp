/*
 * Tests Cleaner's text steps. stripNoise removes blank-audio and silence markers and collapses
 * whitespace. clean also drops filler words and immediate repeats, capitalises, adds an end mark
 * and may split paragraphs. bullets, tasks and email reshape cleaned text. Parameterised suites
 * take a Case of input and expected output, and the smaller steps are tested directly.
 */
#include "services/text/Cleaner.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// name becomes the googletest case suffix via caseName, so it must be unique within its suite and
// use only letters, digits and underscores.
struct Case
{
    const char *name;
    const char *input;
    const char *expected;
};

std::string caseName(const testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class StripNoise : public testing::TestWithParam<Case>
{
};

TEST_P(StripNoise, RemovesMarkersAndCollapsesSpace)
{
    EXPECT_EQ(Cleaner::stripNoise(q(GetParam().input)), q(GetParam().expected));
}

// Markers are found in square brackets, parentheses or angle brackets, in any case, with spaces,
// underscores, hyphens or no separator. "(silence)" and a bare "[blank]" stay, and Unicode spaces
// such as NBSP, em space and line separator collapse to one plain space.
INSTANTIATE_TEST_SUITE_P(
    Cleaner, StripNoise,
    testing::Values(Case{"Empty", "", ""}, Case{"BlankAudioOnly", "[BLANK_AUDIO]", ""},
                    Case{"SpacedSquare", "Hello [ blank audio ] world", "Hello world"},
                    Case{"Parentheses", "a (Blank-Audio) b", "a b"},
                    Case{"AngleSilence", "<silence> ok", "ok"}, Case{"NoSeparator", "[blankaudio]", ""},
                    Case{"DoubleUnderscore", "[BLANK__AUDIO]", ""},
                    Case{"AngleBlank", "one < Blank_Audio > two", "one two"},
                    Case{"SilenceInParenthesesStays", "(silence)", "(silence)"},
                    Case{"BlankAloneStays", "[blank]", "[blank]"},
                    Case{"OnlyMarkersAndSpace", " [silence]\t[BLANK_AUDIO]\n", ""},
                    Case{"Layout", "first group\n\n  second group\t", "first group second group"},
                    Case{"UnicodeSpaces", "a\u00a0\u2003b\u2028c", "a b c"}),
    caseName);

class Clean : public testing::TestWithParam<Case>
{
};

TEST_P(Clean, GivesTheCleanStyle)
{
    EXPECT_EQ(Cleaner::clean(q(GetParam().input)), q(GetParam().expected));
}

// Repeats count only when adjacent, even across a filler or a sentence end, and the first form is
// kept. The first character is fully upper-cased, so "ß" becomes "SS", and a following combining
// accent is kept. Two sentences stay one paragraph, while three sentences with "Then" and "Also"
// openings become three paragraphs. Without end marks, two or more transition words split the
// text. A lower-case word after "e.g." keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Cleaner, Clean,
    testing::Values(
        Case{"Empty", "", ""}, Case{"FillersOnly", "um uh hmm", ""},
        Case{"NoiseOnly", "[BLANK_AUDIO] [silence]", ""},
        Case{"NoiseAndFillers", "[BLANK_AUDIO] Um, hmm...", ""}, Case{"Repeat", "I I think", "I think."},
        Case{"FillerInsideRepeat", "the um the cat", "The cat."},
        Case{"RepeatKeepsFirstForm", "Hello, hello world", "Hello, world."},
        Case{"OnlyImmediateRepeats", "the cat the", "The cat the."},
        Case{"LeadingFiller", "Um, so we start", "So we start."},
        Case{"NotFillers", "umm uh-huh yes", "Umm uh-huh yes."},
        Case{"KeepsEndMark", "is it done?", "Is it done?"},
        Case{"TwoSentencesOneParagraph", "We met. Then we ate.", "We met. Then we ate."},
        Case{"ThreeParagraphs", "We met. Then we ate. Also we left.",
             "We met.\n\nThen we ate.\n\nAlso we left."},
        Case{"MarkerWithComma", "We met. Also, we ate. We left.", "We met. Also, we ate. We left."},
        Case{"TransitionFallback", "first we plan then we build finally we ship",
             "First we plan.\n\nThen we build.\n\nFinally we ship."},
        Case{"SingleTransition", "we plan then we build", "We plan then we build."},
        Case{"ApostropheInsideWord", "don't don't stop", "Don't stop."},
        Case{"FullUpperCaseOfFirstCharacter", "\u00dfo gut", "SSo gut."},
        Case{"AccentedFirstCluster", "e\u0301cole ouverte", "E\u0301cole ouverte."},
        Case{"EmojiKeepsAndGetsEndMark", "\U0001F600 great news", "\U0001F600 great news."},
        Case{"EmojiRepeat", "\U0001F44D \U0001F44D ok", "\U0001F44D ok."},
        Case{"PunctuationOnlyWord", "well - - fine", "Well - fine."},
        Case{"RepeatThatBeganASentence", "I went there. There was a cat.", "I went there. Was a cat."},
        Case{"FillerThatBeganASentence", "We met. Um we ate.", "We met. We ate."},
        Case{"LowerCaseAfterAnAbbreviationKept", "Bring fruit, e.g. um apples.",
             "Bring fruit, e.g. apples."}),
    caseName);

class ListStyles : public testing::Test
{
};

// Every sentence becomes a bullet, paragraph breaks are flattened into the list, and text without
// an end mark is kept as one bullet unchanged.
TEST_F(ListStyles, Bullets)
{
    EXPECT_EQ(Cleaner::bullets(QString()), QString());
    EXPECT_EQ(Cleaner::bullets(q("One. Two.")), q("\u2022 One.\n\u2022 Two."));
    EXPECT_EQ(Cleaner::bullets(q("One.\n\nTwo. Three.")), q("\u2022 One.\n\u2022 Two.\n\u2022 Three."));
    EXPECT_EQ(Cleaner::bullets(q("no end mark")), q("\u2022 no end mark"));
}

// Some sentences become unchecked "- [ ]" items and the rest plain bullets; a ':' or ',' after the
// first word still gives a checkbox, while "Sending it." gets a bullet.
TEST_F(ListStyles, Tasks)
{
    EXPECT_EQ(Cleaner::tasks(q("Send the file. Maybe later.")),
              q("- [ ] Send the file.\n\u2022 Maybe later."));
    EXPECT_EQ(Cleaner::tasks(q("Fix: the door. Email, Bob. Sending it.")),
              q("- [ ] Fix: the door.\n- [ ] Email, Bob.\n\u2022 Sending it."));
    EXPECT_EQ(Cleaner::tasks(QString()), QString());
}

// The text is wrapped in a greeting and sign-off; the signature is appended exactly as given,
// spaces included, and an empty one leaves "Best," last.
TEST_F(ListStyles, Email)
{
    EXPECT_EQ(Cleaner::email(q("Text"), QString()), q("Hi,\n\nText\n\nBest,"));
    EXPECT_EQ(Cleaner::email(q("Text"), q("Team")), q("Hi,\n\nText\n\nBest,\nTeam"));
    EXPECT_EQ(Cleaner::email(q("Text"), q(" Ann ")), q("Hi,\n\nText\n\nBest,\n Ann "));
}

TEST(CleanerSteps, SplitAtTransitions)
{
    // Splits come before "then" and "next", and the leading "so first" stays with the first piece.
    EXPECT_EQ(Cleaner::splitAtTransitions(q("so first a then b next c")),
              (QStringList{q("so first a"), q("then b"), q("next c")}));
    // Fewer than two matches: the text comes back untrimmed.
    EXPECT_EQ(Cleaner::splitAtTransitions(q(" then only ")), QStringList{q(" then only ")});
    // Whole words only: "thence" and "nextdoor" are no transitions.
    EXPECT_EQ(Cleaner::splitAtTransitions(q("thence nextdoor")), QStringList{q("thence nextdoor")});
}

TEST(CleanerSteps, StartsWithTransition)
{
    // Multi-word transitions such as "ACTION ITEM" match in any case, a bare transition counts,
    // but one followed directly by punctuation or part of a longer word does not.
    EXPECT_TRUE(Cleaner::startsWithTransition(q("Then we ate.")));
    EXPECT_TRUE(Cleaner::startsWithTransition(q("ACTION ITEM call Bob")));
    EXPECT_TRUE(Cleaner::startsWithTransition(q("also")));
    EXPECT_FALSE(Cleaner::startsWithTransition(q("Also, we")));
    EXPECT_FALSE(Cleaner::startsWithTransition(q("Then.")));
    EXPECT_FALSE(Cleaner::startsWithTransition(q("Thenceforth we")));
}

TEST(CleanerSteps, EveryFillerWordIsDroppedInAnyCaseAndPunctuation)
{
    // The filler-free sentence is the baseline, so each filler in any case and with trailing
    // punctuation must vanish without a trace.
    const QString plain = Cleaner::clean(QStringLiteral("so we go"));
    for (const char *filler : {"um", "uh", "ah", "er", "hmm", "mhm", "Um,", "HMM."}) {
        SCOPED_TRACE(filler);
        EXPECT_EQ(Cleaner::clean(QStringLiteral("so %1 we go").arg(QLatin1String(filler))), plain);
    }
}

} // namespace
