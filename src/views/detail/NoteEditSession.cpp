#include "views/detail/NoteEditSession.h"

#include "model/NoiseMarkers.h"

NoteEditSession::NoteEditSession(const Note &note, const QList<CustomCategory> &customCategories)
    : m_noteId(note.id)
    , m_openedTitle(note.title)
    , m_openedTranscript(note.transcriptClean)
    , m_openedFormatted(note.formattedTranscriptData)
    , m_openedCategory(note.category)
    , m_openedCustomCategoryId(note.customCategoryId)
    , m_openedCategorySource(note.categorySource)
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
    m_contentWritten = m_contentWritten || m_contentEdited;
    m_categoryWritten = m_categoryWritten || !(m_category == m_originalCategory);
}

std::function<void(Note &)> NoteEditSession::restore() const
{
    const std::optional<QString> title = m_openedTitle;
    const bool contentWritten = m_contentWritten;
    const QString transcript = m_openedTranscript;
    const std::optional<QByteArray> formatted = m_openedFormatted;
    const bool categoryWritten = m_categoryWritten;
    const NoteCategory category = m_openedCategory;
    const std::optional<QUuid> customCategoryId = m_openedCustomCategoryId;
    const CategorySource categorySource = m_openedCategorySource;
    return [=](Note &note) {
        note.title = title;
        if (contentWritten) {
            note.transcriptClean = transcript;
            note.formattedTranscriptData = formatted;
        }
        if (categoryWritten) {
            note.category = category;
            note.customCategoryId = customCategoryId;
        }
        note.categorySource = categorySource;
    };
}

std::function<void(Note &)> NoteEditSession::change() const
{
    const QString title = m_title.trimmed();
    const bool contentChanged = m_contentEdited;
    const QString transcript = m_transcript;
    const std::optional<QByteArray> formatted = m_formatted;
    const bool categoryChanged = m_categoryWritten || !(m_category == m_originalCategory);
    const AnyCategory category = m_category;
    return [=](Note &note) {
        note.title = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
        if (contentChanged) {
            note.transcriptClean = transcript;
            note.formattedTranscriptData = formatted;
        }
        if (categoryChanged)
            applyCategory(note, category);
        // Saving confirms the category shown in the header, changed or not.
        note.categorySource = CategorySource::userOverridden;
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
