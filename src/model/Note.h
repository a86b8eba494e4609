#pragma once

#include "model/AnyCategory.h"
#include "model/CaptureContext.h"
#include "model/NoteCategory.h"
#include "model/NoteScreenshot.h"
#include "model/NoteSourceRecording.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

// One stored capture. A plain value: identity is id, equality is every field.
struct Note
{
    QUuid id;
    QDateTime createdAt;
    qint64 durationSeconds = 0;
    std::optional<QUrl> audioURL;
    std::optional<QString> title;
    QString transcriptRaw;
    QString transcriptClean;
    std::optional<QByteArray> formattedTranscriptData; // RTF
    NoteCategory category = NoteCategory::uncategorized;
    float categoryConfidence = 0;
    CategorySource categorySource = CategorySource::aiAuto;
    std::optional<QUuid> customCategoryId;
    std::optional<CaptureContext> captureContext;
    QList<NoteScreenshot> screenshots;
    QList<NoteSourceRecording> sourceRecordings;
    std::optional<QDateTime> syncedAt;
    std::optional<QUuid> userId;
    std::optional<QUuid> templateId;

    friend bool operator==(const Note &, const Note &) = default;

    // The file-system path of each screenshot, in order.
    QStringList screenshotPaths() const;
    // The custom category named by customCategoryId when the list holds it, else the
    // system category.
    AnyCategory resolvedCategory(const QList<CustomCategory> &customCategories) const;
    // The source recordings, or for a note with audio one record made from the note itself
    // (with a fresh id on every call).
    QList<NoteSourceRecording> sourceRecordingsOrSelf() const;
    // How many records sourceRecordingsOrSelf gives, without making them: the record made
    // from the note itself carries its whole display text.
    qsizetype sourceRecordingCount() const;
    // The stripped clean transcript, or the stripped raw one when that is empty.
    QString displayText() const;

    QJsonObject toJson() const;
    static std::optional<Note> fromJson(const QJsonValue &value, QString *error = nullptr);
};

Q_DECLARE_METATYPE(Note)
