#include "views/detail/NoteEditSession.h"

#include "model/NoiseMarkers.h"

#include <algorithm>

namespace {

// The edit as a save or a keep writes it.
struct EditWrite
{
    std::optional<QString> title;
    bool textWritten = false;
    QString transcript;
    std::optional<QByteArray> formatted;
    bool categoryWritten = false;
    AnyCategory category;
};

// The parts of a note an edit can change, each written from the form, compared and put back
// whole. The category goes with its source: a category picked elsewhere comes with its own.
struct EditedPart
{
    void (*write)(Note &note, const EditWrite &edit);
    bool (*same)(const Note &a, const Note &b);
    void (*copy)(Note &to, const Note &from);
};

const EditedPart editedParts[] = {
    {
        [](Note &note, const EditWrite &edit) { note.title = edit.title; },
        [](const Note &a, const Note &b) { return a.title == b.title; },
        [](Note &to, const Note &from) { to.title = from.title; },
    },
    {
        [](Note &note, const EditWrite &edit) {
            if (edit.textWritten) {
                note.transcriptClean = edit.transcript;
                note.formattedTranscriptData = edit.formatted;
            }
        },
        [](const Note &a, const Note &b) {
            return a.transcriptClean == b.transcriptClean &&
                a.formattedTranscriptData == b.formattedTranscriptData;
        },
        [](Note &to, const Note &from) {
            to.transcriptClean = from.transcriptClean;
            to.formattedTranscriptData = from.formattedTranscriptData;
        },
    },
    {
        [](Note &note, const EditWrite &edit) {
            if (edit.categoryWritten)
                NoteEditSession::applyCategory(note, edit.category);
            // Saving confirms the category shown in the header, changed or not.
            note.categorySource = CategorySource::userOverridden;
        },
        [](const Note &a, const Note &b) {
            return a.category == b.category && a.customCategoryId == b.customCategoryId &&
                a.categorySource == b.categorySource;
        },
        [](Note &to, const Note &from) {
            to.category = from.category;
            to.customCategoryId = from.customCategoryId;
            to.categorySource = from.categorySource;
        },
    },
};

} // namespace

NoteEditSession::NoteEditSession(const Note &note, const QList<CustomCategory> &customCategories)
    : m_noteId(note.id)
    , m_opened(note)
    , m_originalTitle(note.title.value_or(QString()))
    , m_originalCategory(note.resolvedCategory(customCategories))
    , m_title(m_originalTitle)
    , m_transcript(NoiseMarkers::displayTextKeepingLines(note.transcriptClean, note.transcriptRaw))
    , m_formatted(note.formattedTranscriptData)
    , m_category(m_originalCategory)
{
}

bool NoteEditSession::isEditable(const Note &note)
{
    if (note.formattedTranscriptData && note.formattedTranscriptData->size() > longestFormatted)
        return false;
    if (note.transcriptClean.size() > longestText)
        return false;
    // The raw transcript is edited only when the clean one holds nothing but noise.
    return note.transcriptRaw.size() <= longestText || !NoiseMarkers::strip(note.transcriptClean).isEmpty();
}

void NoteEditSession::setContent(const QString &text, const std::optional<QByteArray> &formatted)
{
    m_transcript = text;
    m_formatted = formatted;
    m_contentEdited = true;
}

bool NoteEditSession::hasChanges() const
{
    return m_written || m_title != m_originalTitle || m_contentEdited || !(m_category == m_originalCategory);
}

void NoteEditSession::markWritten()
{
    m_written = true;
    m_categoryWritten = m_categoryWritten || !(m_category == m_originalCategory);
    // What the store holds once this write lands, where nothing else wrote to the note since
    // it was opened. Each of them: a write that fails leaves what the one before it wrote.
    Note kept = m_opened;
    change()(kept);
    if (!m_kept.contains(kept))
        m_kept.append(kept);
}

std::function<void(Note &)> NoteEditSession::restore() const
{
    return [opened = m_opened, kepts = m_kept](Note &note) {
        for (const EditedPart &part : editedParts) {
            const bool keptHere = std::any_of(kepts.cbegin(), kepts.cend(), [&](const Note &kept) {
                return !part.same(kept, opened) && part.same(note, kept);
            });
            if (keptHere)
                part.copy(note, opened);
        }
    };
}

std::function<void(Note &)> NoteEditSession::change() const
{
    const QString title = m_title.trimmed();
    EditWrite edit;
    edit.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    edit.textWritten = m_contentEdited || m_wholeForm;
    // An untouched text is written as it was opened, markers and all.
    edit.transcript = m_contentEdited ? m_transcript : m_opened.transcriptClean;
    edit.formatted = m_contentEdited ? m_formatted : m_opened.formattedTranscriptData;
    edit.categoryWritten = m_categoryWritten || m_wholeForm || !(m_category == m_originalCategory);
    edit.category = m_category;
    return [edit](Note &note) {
        for (const EditedPart &part : editedParts)
            part.write(note, edit);
    };
}

void NoteEditSession::applyCategory(Note &note, const AnyCategory &category)
{
    if (category.isSystem()) {
        note.category = category.systemCategory();
        note.customCategoryId.reset();
    } else {
        note.customCategoryId = category.customCategory().id;
    }
    note.categorySource = CategorySource::userOverridden;
}
