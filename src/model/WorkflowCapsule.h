#pragma once

#include "model/RawValue.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The kind of agent brief chosen on the saved toast.
enum class WorkflowKind { review, build, extractActions };

template<>
struct RawValues<WorkflowKind>
{
    static constexpr std::array<std::pair<WorkflowKind, const char *>, 3> table{{
        {WorkflowKind::review, "review"},
        {WorkflowKind::build, "build"},
        {WorkflowKind::extractActions, "extractActions"},
    }};
};

inline size_t qHash(WorkflowKind value, size_t seed = 0) noexcept
{
    return qHash(rawValue(value), seed);
}

// What the agent brief of one saved capture is built from. Never stored in the database.
struct WorkflowCapsule
{
    QUuid id;
    QDateTime createdAt;
    QString spokenIntent;
    std::optional<QString> detectedAppName;
    std::optional<QString> detectedBundleID;
    std::optional<QString> windowTitle;
    QList<QUuid> screenshotIDs;
    std::optional<WorkflowKind> workflowKind;
    std::optional<QString> generatedBrief;

    friend bool operator==(const WorkflowCapsule &, const WorkflowCapsule &) = default;

    QJsonObject toJson() const;
    static std::optional<WorkflowCapsule> fromJson(const QJsonValue &value, QString *error = nullptr);
};

Q_DECLARE_METATYPE(WorkflowCapsule)
