#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QUrl>
#include <QUuid>

#include <optional>

// One image attached to a note; timestamp is seconds from the start of the recording.
struct NoteScreenshot
{
    QUuid id;
    QUuid noteID;
    QUrl imageURL;
    double timestamp = 0;

    friend bool operator==(const NoteScreenshot &, const NoteScreenshot &) = default;

    QJsonObject toJson() const;
    static std::optional<NoteScreenshot> fromJson(const QJsonValue &value, QString *error = nullptr);
    static QJsonArray listToJson(const QList<NoteScreenshot> &list);
    // The whole list fails when one element does.
    static std::optional<QList<NoteScreenshot>> listFromJson(const QJsonValue &value,
                                                             QString *error = nullptr);
};

size_t qHash(const NoteScreenshot &screenshot, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(NoteScreenshot)
