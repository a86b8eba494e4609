/*
 * Turns a WorkflowCapsule into a JSON object and back. toJson always writes id, createdAt,
 * spokenIntent and screenshotIDs, and writes each optional field only when it holds a value.
 * fromJson reads every field through one JsonFields and checks ok() once at the end, so any failed
 * field gives nullopt plus the error text.
 */
#include "model/WorkflowCapsule.h"

#include "model/JsonFields.h"
#include "model/StoredForms.h"

#include <QJsonArray>

QJsonObject WorkflowCapsule::toJson() const
{
    // Each screenshot ID is stored as text, in list order, in the form fromJson parses back with
    // StoredForms::parseUuid.
    QJsonArray ids;
    for (const QUuid &screenshotID : screenshotIDs)
        ids.append(StoredForms::uuidText(screenshotID));
    QJsonObject object{
        {QStringLiteral("id"), StoredForms::uuidText(id)},
        {QStringLiteral("createdAt"), StoredForms::referenceSeconds(createdAt)},
        {QStringLiteral("spokenIntent"), spokenIntent},
        {QStringLiteral("screenshotIDs"), ids},
    };
    if (detectedAppName)
        object.insert(QStringLiteral("detectedAppName"), *detectedAppName);
    if (detectedBundleID)
        object.insert(QStringLiteral("detectedBundleID"), *detectedBundleID);
    if (windowTitle)
        object.insert(QStringLiteral("windowTitle"), *windowTitle);
    // The kind goes out as its raw name, so WorkflowKind::extractActions becomes the string
    // "extractActions".
    if (workflowKind)
        object.insert(QStringLiteral("workflowKind"), rawValue(*workflowKind));
    if (generatedBrief)
        object.insert(QStringLiteral("generatedBrief"), *generatedBrief);
    return object;
}

std::optional<WorkflowCapsule> WorkflowCapsule::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("capsule is not an object");
        return std::nullopt;
    }
    JsonFields fields(value.toObject());
    WorkflowCapsule capsule;
    capsule.id = fields.uuid("id");
    capsule.createdAt = fields.date("createdAt");
    capsule.spokenIntent = fields.string("spokenIntent");
    capsule.detectedAppName = fields.optionalString("detectedAppName");
    capsule.detectedBundleID = fields.optionalString("detectedBundleID");
    capsule.windowTitle = fields.optionalString("windowTitle");
    // The first ID that does not parse stops the loop. The IDs appended before it are discarded
    // with the capsule once the failure reaches the ok() check below.
    for (const QString &text : fields.strings("screenshotIDs")) {
        const auto uuid = StoredForms::parseUuid(text);
        if (!uuid) {
            fields.fail("screenshotIDs", "not a UUID");
            break;
        }
        capsule.screenshotIDs.append(*uuid);
    }
    capsule.workflowKind = fields.optionalRaw<WorkflowKind>("workflowKind");
    capsule.generatedBrief = fields.optionalString("generatedBrief");
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return capsule;
}
