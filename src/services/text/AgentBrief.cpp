/*
 * Assembles a Markdown brief for an agent from a WorkflowCapsule: fixed per-kind title,
 * instruction and output texts, plus context and asset lines taken from the capsule. generateBrief
 * picks the kind, uses the title as the goal when the spoken intent is blank, and joins the
 * sections under fixed headings in the order Goal, Context, Assets, Instructions, Output. The
 * context and asset helpers always return at least one line, so those sections are never empty.
 */
#include "services/text/AgentBrief.h"

std::optional<QString> nonEmptyTrimmed(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString briefTitle(WorkflowKind kind)
{
    switch (kind) {
    case WorkflowKind::review:
        return QStringLiteral("Review this context");
    case WorkflowKind::build:
        return QStringLiteral("Build from this context");
    case WorkflowKind::extractActions:
        return QStringLiteral("Extract next actions");
    }
    // Reached only for a value outside the enum; the heading then ends right after "Agent Brief:
    // ".
    return QString();
}

QString briefInstructions(WorkflowKind kind)
{
    switch (kind) {
    case WorkflowKind::review:
        return QStringLiteral("Review the provided context critically. Identify issues, risks, improvement "
                              "opportunities, and the most useful next step.");
    case WorkflowKind::build:
        return QStringLiteral("Turn the provided context into a concrete implementation task with scope, "
                              "constraints, acceptance criteria, and a practical first step.");
    case WorkflowKind::extractActions:
        return QStringLiteral("Extract concrete next actions from the provided context. Prefer specific, "
                              "ordered tasks over general advice.");
    }
    return QString();
}

QString briefOutput(WorkflowKind kind)
{
    switch (kind) {
    case WorkflowKind::review:
        return QStringLiteral("Return findings ordered by severity, then a short recommendation.");
    case WorkflowKind::build:
        return QStringLiteral(
            "Return an implementation plan with acceptance criteria and likely files or areas to inspect.");
    case WorkflowKind::extractActions:
        return QStringLiteral("Return a concise checklist of next actions.");
    }
    return QString();
}

QStringList briefContextLines(const WorkflowCapsule &capsule)
{
    QStringList lines;
    // A missing value and one that is blank after trimming are both skipped, so no line ends with
    // an empty label.
    const auto addLine = [&lines](const std::optional<QString> &value, const QString &prefix) {
        if (!value)
            return;
        if (const std::optional<QString> trimmed = nonEmptyTrimmed(*value))
            lines.append(prefix + *trimmed);
    };
    addLine(capsule.detectedAppName, QStringLiteral("- App: "));
    addLine(capsule.detectedBundleID, QStringLiteral("- Bundle ID: "));
    addLine(capsule.windowTitle, QStringLiteral("- Window title: "));
    // With all three fields skipped, this placeholder keeps the Context section from being empty.
    if (lines.isEmpty())
        lines.append(QStringLiteral("- No app or window context was captured."));
    return lines;
}

QStringList briefAssetLines(const WorkflowCapsule &capsule)
{
    const qsizetype count = capsule.screenshotIDs.size();
    if (count == 0)
        return {QStringLiteral("- No screenshots attached.")};
    // Example: two IDs give "- 2 screenshots attached to this capture."; exactly one uses the
    // singular "screenshot".
    return {QStringLiteral("- ") + QString::number(count) +
            (count == 1 ? QStringLiteral(" screenshot") : QStringLiteral(" screenshots")) +
            QStringLiteral(" attached to this capture.")};
}

QString generateBrief(const WorkflowCapsule &capsule, std::optional<WorkflowKind> kind)
{
    // An explicit kind beats the capsule's stored kind, which beats review; e.g. no kind given and
    // a capsule of extractActions gives extractActions.
    const WorkflowKind chosen = kind.value_or(capsule.workflowKind.value_or(WorkflowKind::review));
    // A blank intent falls back to the title, so the Goal reads e.g. "Review this context".
    QString goal = capsule.spokenIntent.trimmed();
    if (goal.isEmpty())
        goal = briefTitle(chosen);
    return QStringLiteral("# Agent Brief: ") + briefTitle(chosen) + QStringLiteral("\n\n## Goal\n") + goal +
        QStringLiteral("\n\n## Context\n") + briefContextLines(capsule).join(QLatin1Char('\n')) +
        QStringLiteral("\n\n## Assets\n") + briefAssetLines(capsule).join(QLatin1Char('\n')) +
        QStringLiteral("\n\n## Instructions\n") + briefInstructions(chosen) +
        QStringLiteral("\n\n## Output\n") + briefOutput(chosen);
}
