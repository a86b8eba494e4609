/*
 * Scores text against five fixed phrase lists, each built once as a function-local static, and
 * returns the category with the most distinct phrase hits. Matching is plain substring search on
 * the lower-cased text, so a phrase also hits inside a longer word, and each phrase counts once
 * however often it occurs. Overlapping phrases all score: "need to buy" alone hits "need to",
 * "need to buy" and "buy" in the task list.
 */
#include "services/text/Categorizer.h"

#include <array>

namespace {

QList<QString> phrases(std::initializer_list<const char *> list)
{
    QList<QString> result;
    for (const char *phrase : list)
        result.append(QString::fromUtf8(phrase));
    return result;
}

} // namespace

const QList<QString> &Categorizer::taskKeywords()
{
    static const QList<QString> list = phrases(
        {"need to",  "follow up", "remind",  "schedule", "book",     "call",        "email",       "deadline",
         "todo",     "to do",     "action",  "must",     "should",   "need to buy", "need to get", "pick up",
         "shopping", "grocery",   "list of", "buy",      "purchase", "order"});
    return list;
}

const QList<QString> &Categorizer::ideaKeywords()
{
    static const QList<QString> list =
        phrases({"what if", "idea", "feature", "maybe we", "could we", "imagine", "concept", "wouldn't it be",
                 "proposal", "brainstorm"});
    return list;
}

const QList<QString> &Categorizer::meetingKeywords()
{
    static const QList<QString> list = phrases({"meeting", "call with", "sync with", "discussed", "decided",
                                                "agreed", "team", "standup", "sprint", "we talked"});
    return list;
}

const QList<QString> &Categorizer::journalKeywords()
{
    static const QList<QString> list =
        phrases({"feeling", "today i", "i feel", "reflecting", "grateful", "mood", "personally", "motivation",
                 "realized", "i woke up", "i went", "dear diary", "i'm feeling", "i am feeling"});
    return list;
}

const QList<QString> &Categorizer::referenceKeywords()
{
    static const QList<QString> list = phrases({"the address is", "the number is", "password", "link is",
                                                "url", "fyi", "for reference", "definition", "according to"});
    return list;
}

int Categorizer::countMatches(const QString &lowerCasedText, const QList<QString> &phrases)
{
    int score = 0;
    for (const QString &phrase : phrases) {
        if (lowerCasedText.contains(phrase))
            ++score;
    }
    return score;
}

std::pair<NoteCategory, float> Categorizer::categorize(const QString &text)
{
    // Empty text returns at once; text with no hits reaches the same result further down.
    if (text.isEmpty())
        return {NoteCategory::uncategorized, 0.0f};
    const QString lower = text.toLower();
    // Listed in the tie order: the first category with the best score wins.
    const std::array<std::pair<NoteCategory, int>, 5> scores{{
        {NoteCategory::task, countMatches(lower, taskKeywords())},
        {NoteCategory::meeting, countMatches(lower, meetingKeywords())},
        {NoteCategory::idea, countMatches(lower, ideaKeywords())},
        {NoteCategory::reference, countMatches(lower, referenceKeywords())},
        {NoteCategory::journal, countMatches(lower, journalKeywords())},
    }};
    int best = 0;
    int total = 0;
    // total sums the hits of every list, so the confidence drops when other categories also match.
    for (const auto &[category, score] : scores) {
        best = qMax(best, score);
        total += score;
    }
    // A best below 1 means no list matched and total is 0, so the division below is never reached
    // with a zero total.
    if (best < 1)
        return {NoteCategory::uncategorized, 0.0f};
    // Example: task 2, meeting 2, idea 1 gives best 2 and total 5; task is listed first, so the
    // result is task at 0.4.
    for (const auto &[category, score] : scores) {
        if (score == best)
            return {category, float(best) / float(total)};
    }
    // best is one of the scores, so once it is at least 1 the loop above has already returned.
    return {NoteCategory::uncategorized, 0.0f};
}
