#pragma once

#include "model/AnyCategory.h"
#include "model/CustomCategory.h"
#include "model/Note.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The values of one edit of a note, from the moment editing begins to Save. Knows what the
// user changed, so a save writes only that, onto the note as stored at that moment.
class NoteEditSession
{
public:
    // The longest text, in characters, the editor opens, and its RTF, in bytes, at most twice
    // as long: a longer one would hold the window up for seconds while the editor lays it out
    // (a text of two million characters in one paragraph, for ever), and the edit could only
    // be saved whole if it had been opened whole.
    static constexpr qsizetype longestText = 1200000;
    static constexpr qsizetype longestFormatted = 2 * longestText;

    NoteEditSession() = default;
    // The editor opens the note's text with its lines (a list or an e-mail keeps its shape)
    // and its rich text when it has any.
    NoteEditSession(const Note &note, const QList<CustomCategory> &customCategories);

    QUuid noteId() const { return m_noteId; }
    QString title() const { return m_title; }
    QString transcript() const { return m_transcript; }
    std::optional<QByteArray> formattedTranscript() const { return m_formatted; }
    AnyCategory category() const { return m_category; }

    void setTitle(const QString &title) { m_title = title; }
    // The editor's text and RTF after a change.
    void setContent(const QString &text, const std::optional<QByteArray> &formatted);
    void setCategory(const AnyCategory &category) { m_category = category; }

    bool hasChanges() const;
    bool operator==(const NoteEditSession &) const = default;
    // Applies the edit to a note: the title trimmed (blank: no title), a changed text as the
    // cleaned transcript with its RTF, a changed category, and the category marked as the
    // user's. An untouched text is left as the note has it, markers and all.
    std::function<void(Note &)> change() const;

    // Whether the note's text is short enough to be edited; looks at no more of it than needed.
    static bool isEditable(const Note &note);

    // The category choice applied to a note (also what the header's category menu does).
    static void applyCategory(Note &note, const AnyCategory &category);

private:
    QUuid m_noteId;
    QString m_originalTitle;
    AnyCategory m_originalCategory;
    QString m_title;
    QString m_transcript;
    std::optional<QByteArray> m_formatted;
    AnyCategory m_category;
    bool m_contentEdited = false;
};
