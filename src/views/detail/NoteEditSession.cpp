/*
 * Tracks one edit of a note against the note as opened and turns it into a store write. The
 * constructor keeps the opened note, its title and its resolved category, and the setters record
 * what the form shows. change() copies what to write into an EditWrite, so the returned lambda can
 * run later on whatever note the store holds then. write() wraps that change with the parts it
 * sets and the session's writer number, which putBack() uses to undo.
 */
#include "views/detail/NoteEditSession.h"

#include "model/NoiseMarkers.h"

namespace {

// The edit as a save or a keep writes it.
struct EditWrite
{
    // Empty when the trimmed title is blank, so the note loses its title.
    std::optional<QString> title;
    bool textWritten = false;
    QString transcript;
    std::optional<QByteArray> formatted;
    bool categoryWritten = false;
    AnyCategory category;
};

} // namespace

NoteEditSession::NoteEditSession(const Note &note, const QList<CustomCategory> &customCategories)
    : m_noteId(note.id)
    , m_writer(NoteStore::newWriter())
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
    // The sizes are compared first, and strip runs only when the raw transcript is too long.
    // Example: a clean text of 1,300,000 characters is refused at once; a raw one that long is
    // refused only when stripping noise from the clean text leaves nothing.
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
    // Sticky: once a write has carried a changed category, later saves write it again even after
    // the user picks the original back.
    m_categoryWritten = m_categoryWritten || !(m_category == m_originalCategory);
}

NoteStore::NoteWrite NoteEditSession::putBack() const
{
    return NoteStore::putBack(m_writer, m_opened, true);
}

std::function<void(Note &)> NoteEditSession::change() const
{
    const QString title = m_title.trimmed();
    EditWrite edit;
    edit.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    // With a whole-form save the text is written even when untouched, so the store gets what the
    // opened note showed.
    edit.textWritten = m_contentEdited || m_wholeForm;
    // An untouched text is written as it was opened, markers and all.
    edit.transcript = m_contentEdited ? m_transcript : m_opened.transcriptClean;
    edit.formatted = m_contentEdited ? m_formatted : m_opened.formattedTranscriptData;
    edit.categoryWritten = m_categoryWritten || m_wholeForm || !(m_category == m_originalCategory);
    edit.category = m_category;
    return [edit](Note &note) {
        note.title = edit.title;
        if (edit.textWritten) {
            note.transcriptClean = edit.transcript;
            note.formattedTranscriptData = edit.formatted;
        }
        if (edit.categoryWritten)
            NoteEditSession::applyCategory(note, edit.category);
        // Saving confirms the category shown in the header, changed or not.
        note.categorySource = CategorySource::userOverridden;
    };
}

NoteStore::NoteWrite NoteEditSession::write() const
{
    NoteStore::NoteWrite write;
    // The change is computed here, once, so the write applies these values whenever the store runs
    // it; the writers argument is ignored.
    write.change = [change = change()](Note &note, const NotePartWriters &) { change(note); };
    // The title and the category's source are written every time; the text once it changed.
    write.sets = NotePart::title | NotePart::category;
    if (m_contentEdited || m_wholeForm)
        write.sets |= NotePart::text;
    write.writer = m_writer;
    write.shownAtOnce = true;
    return write;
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
