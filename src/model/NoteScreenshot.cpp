/*
 * Converts one screenshot to and from JSON, and a list of them through JsonList with this type's
 * own conversions. qHash covers the same four fields that equality compares.
 */
#include "model/NoteScreenshot.h"

#include "model/JsonFields.h"
#include "model/JsonList.h"
#include "model/StoredForms.h"

QJsonObject NoteScreenshot::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("noteID"), StoredForms::uuidText(noteID)},
        {QStringLiteral("imageURL"), StoredForms::urlText(imageURL)},
        {QStringLiteral("timestamp"), timestamp},
    };
}

std::optional<NoteScreenshot> NoteScreenshot::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("screenshot is not an object");
        return std::nullopt;
    }
    // All four fields are read before the single ok() check, so the error lists what JsonFields
    // collected.
    JsonFields fields(value.toObject());
    NoteScreenshot screenshot;
    screenshot.id = fields.uuid("id");
    screenshot.noteID = fields.uuid("noteID");
    screenshot.imageURL = fields.url("imageURL");
    screenshot.timestamp = fields.number("timestamp");
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return screenshot;
}

QJsonArray NoteScreenshot::listToJson(const QList<NoteScreenshot> &list)
{
    return JsonList::toJson(list);
}

std::optional<QList<NoteScreenshot>> NoteScreenshot::listFromJson(const QJsonValue &value, QString *error)
{
    // The message given is used when the value is not an array at all.
    return JsonList::fromJson<NoteScreenshot>(value, QStringLiteral("screenshots are not an array"), error);
}

size_t qHash(const NoteScreenshot &screenshot, size_t seed) noexcept
{
    // Hashes exactly the fields operator== compares, so equal screenshots hash equal.
    return qHashMulti(seed, screenshot.id, screenshot.noteID, screenshot.imageURL, screenshot.timestamp);
}
