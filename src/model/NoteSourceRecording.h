/*
 * A value type for one recording kept inside a combined note, with JSON conversions and a hash so
 * it can key Qt hash containers. Equality compares every field.
 */
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One recording kept inside a combined note.
struct NoteSourceRecording
{
    QUuid id;
    // For the record Note::sourceRecordingsOrSelf makes from a note, this is that note's id.
    QUuid sourceNoteID;
    // nullopt and an empty string are distinct and stay distinct through JSON.
    std::optional<QString> title;
    QDateTime createdAt;
    qint64 durationSeconds = 0;
    QUrl audioURL;
    // In a record made from a note itself, this holds that note's whole display text.
    QString transcriptPreview;

    friend bool operator==(const NoteSourceRecording &, const NoteSourceRecording &) = default;

    QJsonObject toJson() const;
    static std::optional<NoteSourceRecording> fromJson(const QJsonValue &value, QString *error = nullptr);
    static QJsonArray listToJson(const QList<NoteSourceRecording> &list);
    static std::optional<QList<NoteSourceRecording>> listFromJson(const QJsonValue &value,
                                                                  QString *error = nullptr);
};

size_t qHash(const NoteSourceRecording &recording, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(NoteSourceRecording)
