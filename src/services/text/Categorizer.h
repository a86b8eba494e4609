#pragma once

#include "model/NoteCategory.h"

#include <QList>
#include <QString>

#include <utility>

// Gives a new note a system category by counting which fixed phrase list occurs most in the
// transcript. No model, no learning; stateless and never fails.
class Categorizer
{
public:
    static const QList<QString> &taskKeywords();
    static const QList<QString> &ideaKeywords();
    static const QList<QString> &meetingKeywords();
    static const QList<QString> &journalKeywords();
    static const QList<QString> &referenceKeywords();

    // The category and a confidence from 0 to 1: the best score over the sum of all scores.
    static std::pair<NoteCategory, float> categorize(const QString &text);
    // How many phrases of `phrases` occur in `lowerCasedText`, each counted once.
    static int countMatches(const QString &lowerCasedText, const QList<QString> &phrases);
};
