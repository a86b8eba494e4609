#pragma once

#include "model/WorkflowCapsule.h"

#include <QString>
#include <QStringList>

#include <optional>

// The Markdown brief that hands a saved capture to an agent. Built from the capsule alone,
// never stored.

// The text trimmed of white space and newlines; none when nothing is left.
std::optional<QString> nonEmptyTrimmed(const QString &text);

QString briefTitle(WorkflowKind kind);
QString briefInstructions(WorkflowKind kind);
QString briefOutput(WorkflowKind kind);

QStringList briefContextLines(const WorkflowCapsule &capsule);
QStringList briefAssetLines(const WorkflowCapsule &capsule);
// The kind is `kind` when given, else the capsule's, else review. Never fails.
QString generateBrief(const WorkflowCapsule &capsule, std::optional<WorkflowKind> kind = std::nullopt);
