#pragma once

#include <QLatin1StringView>
#include <QRandomGenerator>
#include <QString>

#include <iterator>

// The words the benchmarks fill their notes with: the vocabulary of ordinary dictations, so
// text measures, wraps and indexes as a user's would.
inline QLatin1StringView randomDictationWord(QRandomGenerator &random)
{
    static const char *const vocabulary[] = {
        "the",     "meeting",   "tomorrow", "we",       "should",    "review",   "design",    "for",
        "release", "and",       "then",     "update",   "customers", "about",    "timeline",  "because",
        "budget",  "question",  "remains",  "open",     "please",    "remember", "to",        "call",
        "Anna",    "regarding", "invoice",  "idea",     "maybe",     "build",    "prototype", "next",
        "week",    "with",      "new",      "database", "layer",     "notes",    "ship",      "quickly."};
    return QLatin1StringView(vocabulary[random.bounded(int(std::size(vocabulary)))]);
}

// So many random words, separated by blanks.
inline QString randomDictation(QRandomGenerator &random, int words)
{
    QString text;
    text.reserve(words * 7);
    for (int i = 0; i < words; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += randomDictationWord(random);
    }
    return text;
}
