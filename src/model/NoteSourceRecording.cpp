/*
 * Converts one source recording to and from JSON, and lists of them through JsonList with this
 * type's own conversions. Only the title is optional in the stored form. qHash covers every field
 * that equality compares.
 */
#include "model/NoteSourceRecording.h"

#include "model/JsonFields.h"
#include "model/JsonList.h"
#include "model/StoredForms.h"

QJsonObject NoteSourceRecording::toJson() const
{
    // JSON numbers are doubles, so the integer duration is written as one and read back with the
    // integer reader.
    QJsonObject object{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("sourceNoteID"), StoredForms::uuidText(sourceNoteID)},
        {QStringLiteral("createdAt"), StoredForms::referenceSeconds(createdAt)},
        {QStringLiteral("durationSeconds"), double(durationSeconds)},
        {QStringLiteral("audioURL"), StoredForms::urlText(audioURL)},
        {QStringLiteral("transcriptPreview"), transcriptPreview},
    };
    // The title is written only when present, so optionalString gives nullopt again on reading,
    // and an empty title stays distinct from a missing one.
    if (title)
        object.insert(QStringLiteral("title"), *title);
    return object;
}

std::optional<NoteSourceRecording> NoteSourceRecording::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("source recording is not an object");
        return std::nullopt;
    }
    JsonFields fields(value.toObject());
    NoteSourceRecording recording;
    recording.id = fields.uuid("id");
    recording.sourceNoteID = fields.uuid("sourceNoteID");
    recording.title = fields.optionalString("title");
    recording.createdAt = fields.date("createdAt");
    recording.durationSeconds = fields.integer("durationSeconds");
    recording.audioURL = fields.url("audioURL");
    recording.transcriptPreview = fields.string("transcriptPreview");
    // One check after all fields are read, so every failing field is recorded before reporting.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return recording;
}

QJsonArray NoteSourceRecording::listToJson(const QList<NoteSourceRecording> &list)
{
    return JsonList::toJson(list);
}

std::optional<QList<NoteSourceRecording>> NoteSourceRecording::listFromJson(const QJsonValue &value,
                                                                            QString *error)
{
    // The message given is used when the value is not an array at all.
    return JsonList::fromJson<NoteSourceRecording>(
        value, QStringLiteral("source recordings are not an array"), error);
}

size_t qHash(const NoteSourceRecording &recording, size_t seed) noexcept
{
    // The title is hashed as its text plus whether it is set, so an absent title and an empty one,
    // which compare unequal, give different hash inputs.
    return qHashMulti(seed, recording.id, recording.sourceNoteID, recording.title.value_or(QString()),
                      recording.title.has_value(), recording.createdAt, recording.durationSeconds,
                      recording.audioURL, recording.transcriptPreview);
}
