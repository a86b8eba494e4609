#pragma once

#include "model/CleanupStyle.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// How the text of one capture is shaped, and for which applications it is picked by itself.
struct Template
{
    QUuid id;
    QString name;
    QString body;          // placeholders are names in double braces, "{{content}}" is the whole text
    QStringList slotOrder; // empty means the single slot "content"
    CleanupStyle cleanupStyle = CleanupStyle::clean;
    // Application ids matched exactly: the macOS bundle ids and the Linux application ids
    // (reverse-DNS id, else the lower-cased WM_CLASS class) of the same applications.
    QStringList triggerBundleIDs;
    std::optional<QString> triggerWindowTitlePattern; // ICU, searched ignoring case
    bool isBuiltIn = false;
    bool isEnabled = true;
    qint64 sortOrder = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    friend bool operator==(const Template &, const Template &) = default;

    // The fixed identifiers of the built-ins; stored rows and the settings refer to them.
    static QUuid bugReportID();
    static QUuid standupID();
    static QUuid slackMessageID();
    static QUuid codeCommentID();
    static QUuid emailReplyID();
    static QUuid meetingNoteID();
    static QUuid journalEntryID();
    static QUuid genericCleanID();
    static QUuid genericBulletsID();
    static QUuid genericTasksID();

    // The ten built-ins, made afresh on every call, all dated now.
    static QList<Template> builtInTemplates();

    // The placeholder names in body, each once, in order of first appearance.
    QStringList placeholderNames() const;

    QJsonObject toJson() const;
    static std::optional<Template> fromJson(const QJsonValue &value, QString *error = nullptr);
};

Q_DECLARE_METATYPE(Template)
