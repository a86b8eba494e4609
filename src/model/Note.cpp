/*
 * Implements a note's derived views and its JSON round trip. toJson always writes the required
 * fields and adds optional ones only when they hold a value, so fromJson's optional readers give
 * nullopt for the missing ones. JsonFields records failures as it reads, so every field is read in
 * one pass and ok() is checked once at the end. Screenshots and source recordings go through their
 * own types' list conversions, and a failure in either list fails the whole note.
 */
#include "model/Note.h"

#include "model/JsonFields.h"
#include "model/NoiseMarkers.h"
#include "model/StoredForms.h"

QStringList Note::screenshotPaths() const
{
    QStringList paths;
    // One path per screenshot, so indexes match the screenshots list; QUrl::toLocalFile gives an
    // empty string for a URL that is not a local file.
    paths.reserve(screenshots.size());
    for (const auto &screenshot : screenshots)
        paths.append(screenshot.imageURL.toLocalFile());
    return paths;
}

AnyCategory Note::resolvedCategory(const QList<CustomCategory> &customCategories) const
{
    // A custom id that no listed category matches falls back to the system category instead of
    // failing; with duplicate ids the first match wins.
    if (customCategoryId) {
        for (const auto &custom : customCategories) {
            if (custom.id == *customCategoryId)
                return AnyCategory::custom(custom);
        }
    }
    return AnyCategory::system(category);
}

QString Note::displayText() const
{
    return NoiseMarkers::displayText(transcriptClean, transcriptRaw);
}

qsizetype Note::sourceRecordingCount() const
{
    // Follows sourceRecordingsOrSelf branch by branch, so the count equals the size of that list
    // without building the self record and its display text.
    if (!sourceRecordings.isEmpty())
        return sourceRecordings.size();
    return audioURL ? 1 : 0;
}

QList<NoteSourceRecording> Note::sourceRecordingsOrSelf() const
{
    if (!sourceRecordings.isEmpty())
        return sourceRecordings;
    if (!audioURL)
        return {};
    NoteSourceRecording self;
    // A fresh id on each call, so records made by two calls differ in id and compare unequal.
    self.id = QUuid::createUuid();
    self.sourceNoteID = id;
    self.title = title;
    self.createdAt = createdAt;
    self.durationSeconds = durationSeconds;
    self.audioURL = *audioURL;
    // The whole stripped display text, not a preview cut short, which is why building this record
    // costs as much as stripping the full transcript.
    self.transcriptPreview = displayText();
    return {self};
}

QJsonObject Note::toJson() const
{
    // Fields with a value in every note. JSON numbers are doubles, so the integer duration is
    // written as one.
    QJsonObject object{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("createdAt"), StoredForms::referenceSeconds(createdAt)},
        {QStringLiteral("durationSeconds"), double(durationSeconds)},
        {QStringLiteral("transcriptRaw"), transcriptRaw},
        {QStringLiteral("transcriptClean"), transcriptClean},
        {QStringLiteral("category"), rawValue(category)},
        {QStringLiteral("categoryConfidence"), double(categoryConfidence)},
        {QStringLiteral("categorySource"), rawValue(categorySource)},
        {QStringLiteral("screenshots"), NoteScreenshot::listToJson(screenshots)},
        {QStringLiteral("sourceRecordings"), NoteSourceRecording::listToJson(sourceRecordings)},
    };
    // An absent optional is left out of the object, not written as null.
    if (audioURL)
        object.insert(QStringLiteral("audioURL"), StoredForms::urlText(*audioURL));
    if (title)
        object.insert(QStringLiteral("title"), *title);
    if (formattedTranscriptData)
        object.insert(QStringLiteral("formattedTranscriptData"),
                      QString::fromLatin1(formattedTranscriptData->toBase64()));
    if (customCategoryId)
        object.insert(QStringLiteral("customCategoryId"), StoredForms::uuidText(*customCategoryId));
    if (captureContext)
        object.insert(QStringLiteral("captureContext"), rawValue(*captureContext));
    if (syncedAt)
        object.insert(QStringLiteral("syncedAt"), StoredForms::referenceSeconds(*syncedAt));
    if (userId)
        object.insert(QStringLiteral("userId"), StoredForms::uuidText(*userId));
    if (templateId)
        object.insert(QStringLiteral("templateId"), StoredForms::uuidText(*templateId));
    return object;
}

std::optional<Note> Note::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("note is not an object");
        return std::nullopt;
    }
    // Each reader records its own failure and the reading goes on, so one bad field does not hide
    // the others.
    JsonFields fields(value.toObject());
    Note note;
    note.id = fields.uuid("id");
    note.createdAt = fields.date("createdAt");
    note.durationSeconds = fields.integer("durationSeconds");
    note.audioURL = fields.optionalUrl("audioURL");
    note.title = fields.optionalString("title");
    note.transcriptRaw = fields.string("transcriptRaw");
    note.transcriptClean = fields.string("transcriptClean");
    note.formattedTranscriptData = fields.optionalBase64("formattedTranscriptData");
    note.category = fields.raw("category", NoteCategory::uncategorized);
    note.categoryConfidence = float(fields.number("categoryConfidence"));
    note.categorySource = fields.raw("categorySource", CategorySource::aiAuto);
    note.customCategoryId = fields.optionalUuid("customCategoryId");
    note.captureContext = fields.optionalRaw<CaptureContext>("captureContext");
    // listError is shared by both lists and its text is dropped: the failure is recorded under the
    // field's name instead.
    QString listError;
    if (auto screenshots = NoteScreenshot::listFromJson(fields.array("screenshots"), &listError))
        note.screenshots = std::move(*screenshots);
    else
        fields.fail("screenshots", "unreadable");
    if (auto recordings = NoteSourceRecording::listFromJson(fields.array("sourceRecordings"), &listError))
        note.sourceRecordings = std::move(*recordings);
    else
        fields.fail("sourceRecordings", "unreadable");
    note.syncedAt = fields.optionalDate("syncedAt");
    note.userId = fields.optionalUuid("userId");
    note.templateId = fields.optionalUuid("templateId");
    // A single check after all reads; the error text is whatever JsonFields collected.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return note;
}
