#pragma once

#include <QList>
#include <QString>

// Sentence ranges of a text from ICU's sentence break rules (root locale, no abbreviation list).
class SentenceSplitter
{
public:
    struct Range
    {
        qsizetype start;
        qsizetype end;
    };

    // Consecutive ranges covering the whole text; empty for the empty text.
    static QList<Range> ranges(const QString &text);
    // The text of each range, trimmed of white space and newlines, empty ones left out.
    static QStringList trimmedSentences(const QString &text);
};
