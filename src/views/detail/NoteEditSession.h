#pragma once

#include "model/AnyCategory.h"
#include "model/CustomCategory.h"
#include "model/Note.h"
#include "storage/NoteStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The values of one edit of a note, from the moment editing begins to Save or Cancel. Knows
// what the user changed, so a save writes only that, onto the note as stored at that moment,
// and what an open edit may have written already, so Cancel can put it back.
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

    // Whether a save would write anything but the category's confirmation: once the edit has
    // been written while open, the store may hold values the form no longer shows.
    bool hasChanges() const;
    bool operator==(const NoteEditSession &) const = default;
    // Applies the edit to a note: the title trimmed (blank: no title), a changed text as the
    // cleaned transcript with its RTF, a changed category, and the category marked as the
    // user's. An untouched text is left as the note has it, markers and all. A value changed
    // in a write made while the edit was open is written again even when typed back to what it
    // was, so the note ends as the form shows it.
    std::function<void(Note &)> change() const;
    // The change as the store writes it: under this edit's own number, for Cancel to find what
    // it set, and shown at once, so the window shows the note as it will be.
    NoteStore::NoteWrite write() const;

    // The note was opened while writes to it were still on their way, and shows what they
    // write: the store holds it only once they have landed, and not at all when one fails. A
    // save then writes every part of the note the form shows, so it stores what was shown.
    void writeWholeForm() { m_wholeForm = true; }

    // The edit was written to the store while it stays open (the window hid, a combine was
    // about to read the note). The note as opened is still the one Cancel returns to.
    void markWritten();
    bool isWritten() const { return m_written; }
    // Puts back on the note what writes of this open edit set, each part as it was when
    // editing began, and only where no other write has set it since: a category picked on the
    // saved toast stays, also when it is the one the edit wrote.
    NoteStore::NoteWrite putBack() const;

    // Whether the note's text is short enough to be edited; looks at no more of it than needed.
    static bool isEditable(const Note &note);

    // The category choice applied to a note (also what the header's category menu does).
    static void applyCategory(Note &note, const AnyCategory &category);

private:
    QUuid m_noteId;
    quint64 m_writer = 0;
    // The note when editing began, for Cancel.
    Note m_opened;
    QString m_originalTitle;
    AnyCategory m_originalCategory;
    QString m_title;
    QString m_transcript;
    std::optional<QByteArray> m_formatted;
    AnyCategory m_category;
    bool m_contentEdited = false;
    bool m_wholeForm = false;
    // Whether writes made while the edit was open have happened, and touched the category.
    bool m_written = false;
    bool m_categoryWritten = false;
};
