#pragma once

#include "model/Note.h"
#include "model/NoteCategory.h"

#include <QList>
#include <QString>

#include <optional>

class NoteTextIndex;

// The dashboard's figures, worked out from the store's notes (newest first). The statistics
// look at each note's system category alone, also for notes filed under a custom category.
class DashboardStats
{
public:
    struct CategoryCount
    {
        NoteCategory category;
        int count;
        friend bool operator==(const CategoryCount &, const CategoryCount &) = default;
    };

    DashboardStats(const QList<Note> &notes, NoteTextIndex &texts);

    int noteCount() const { return int(m_notes.size()); }
    // None while the texts of some notes are still being worked out.
    std::optional<int> totalWordCount() const;
    qint64 totalRecordedSeconds() const;
    QString recordingTimeText() const;
    // The one category with the most notes; none when there are no notes or a tie for first.
    std::optional<NoteCategory> topCategory() const;
    // The categories with notes, most notes first; ties keep the declaration order.
    QList<CategoryCount> categoryCounts() const;
    // The three newest notes.
    QList<Note> recentNotes() const;

    static QString recordingTimeText(qint64 seconds);
    static QString recentDurationText(qint64 seconds);

private:
    const QList<Note> &m_notes;
    NoteTextIndex &m_texts;
    mutable std::optional<QList<CategoryCount>> m_categoryCounts;
};
