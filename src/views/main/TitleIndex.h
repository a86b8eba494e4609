#pragma once

#include "model/Note.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The titles of a list of notes, case-folded once and sorted, for typing the start of a title
// into the list: the titles that start with a text are found by a binary search, so a text
// that starts no title costs next to nothing however long the list, and one that does costs
// what its matches cost. Made on a worker for a long list.
class TitleIndex
{
public:
    TitleIndex() = default;
    // A note without a title has none to match.
    static TitleIndex of(const QList<Note> &notes);

    // The first row at `from` or after it, wrapping round past the last row, whose title starts
    // with `start`, compared without case as Qt compares a model's texts; -1 when no title does.
    int firstFrom(int from, QStringView start) const;
    int rowCount() const { return m_rowCount; }

    // Code point by code point simple case folding: what QString's case-insensitive comparisons
    // compare.
    static QString folded(QStringView text);

private:
    struct Title
    {
        QString folded;
        int row = 0;
    };
    std::vector<Title> m_titles; // by folded title, then by row
    int m_rowCount = 0;
};
