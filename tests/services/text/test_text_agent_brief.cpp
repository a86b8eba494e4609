/*
 * Tests generateBrief, which renders a WorkflowCapsule as a Markdown brief with Goal, Context,
 * Assets, Instructions and Output sections, and the helpers that build its context and asset
 * lines. The workflow kind chooses the title, instructions and output text. It is taken from the
 * capsule or from an explicit argument, which overrides the capsule's kind.
 */
#include "services/text/AgentBrief.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Only the id, creation time and intent are set, so every other field keeps its default and the
// tests add just what they check.
WorkflowCapsule capsule(const QString &intent)
{
    WorkflowCapsule c;
    c.id = QUuid::createUuid();
    c.createdAt = QDateTime::currentDateTimeUtc();
    c.spokenIntent = intent;
    return c;
}

TEST(AgentBrief, WholeBriefForTheBuildKind)
{
    // The intent has surrounding spaces and a newline, which the Goal section drops.
    WorkflowCapsule c = capsule(QStringLiteral("  check the login flow\n"));
    c.detectedAppName = QStringLiteral("Safari");
    c.detectedBundleID = QStringLiteral("com.apple.Safari");
    c.screenshotIDs = {QUuid::createUuid(), QUuid::createUuid()};
    c.workflowKind = WorkflowKind::build;
    // The whole text is compared, so this pins the section order, the blank lines between
    // sections, and the plural wording for two screenshots.
    EXPECT_EQ(generateBrief(c),
              QStringLiteral(
                  "# Agent Brief: Build from this context\n\n"
                  "## Goal\ncheck the login flow\n\n"
                  "## Context\n- App: Safari\n- Bundle ID: com.apple.Safari\n\n"
                  "## Assets\n- 2 screenshots attached to this capture.\n\n"
                  "## Instructions\nTurn the provided context into a concrete implementation task with "
                  "scope, constraints, acceptance criteria, and a practical first step.\n\n"
                  "## Output\nReturn an implementation plan with acceptance criteria and likely files or "
                  "areas to inspect."));
}

TEST(AgentBrief, KindChoice)
{
    WorkflowCapsule c = capsule(QStringLiteral("x"));
    // With no kind set on the capsule and none passed, the brief uses the review kind.
    EXPECT_TRUE(generateBrief(c).startsWith(QStringLiteral("# Agent Brief: Review this context\n")));
    c.workflowKind = WorkflowKind::review;
    // The explicit kind wins over the capsule's review kind; the call at the end without it
    // confirms the capsule's kind is used again.
    const QString extract = generateBrief(c, WorkflowKind::extractActions);
    EXPECT_TRUE(extract.startsWith(QStringLiteral("# Agent Brief: Extract next actions\n")));
    EXPECT_TRUE(extract.endsWith(QStringLiteral("## Output\nReturn a concise checklist of next actions.")));
    EXPECT_TRUE(
        extract.contains(QStringLiteral("## Instructions\nExtract concrete next actions from the provided "
                                        "context. Prefer specific, ordered tasks over general advice.")));
    EXPECT_TRUE(generateBrief(c).endsWith(
        QStringLiteral("## Output\nReturn findings ordered by severity, then a short recommendation.")));
}

TEST(AgentBrief, BlankIntentBecomesTheTitle)
{
    // A whitespace-only intent is treated as absent, and the Goal falls back to the kind's title.
    EXPECT_TRUE(generateBrief(capsule(QStringLiteral("  \n ")))
                    .contains(QStringLiteral("## Goal\nReview this context\n")));
}

TEST(AgentBrief, ContextLines)
{
    WorkflowCapsule c = capsule(QString());
    // Whitespace-only or null fields count as not captured; only the window title is listed once
    // it has content, trimmed and with its emoji kept.
    EXPECT_EQ(briefContextLines(c), QStringList{QStringLiteral("- No app or window context was captured.")});
    c.detectedAppName = QStringLiteral(" ");
    c.detectedBundleID = QString();
    c.windowTitle = QStringLiteral("   ");
    EXPECT_EQ(briefContextLines(c), QStringList{QStringLiteral("- No app or window context was captured.")});
    c.windowTitle = QStringLiteral(" Inbox \U0001F4E5 ");
    EXPECT_EQ(briefContextLines(c), QStringList{QStringLiteral("- Window title: Inbox \U0001F4E5")});
}

TEST(AgentBrief, AssetLines)
{
    WorkflowCapsule c = capsule(QString());
    // Zero screenshots gives a fixed line, and one gives the singular wording.
    EXPECT_EQ(briefAssetLines(c), QStringList{QStringLiteral("- No screenshots attached.")});
    c.screenshotIDs = {QUuid::createUuid()};
    EXPECT_EQ(briefAssetLines(c), QStringList{QStringLiteral("- 1 screenshot attached to this capture.")});
}

TEST(AgentBrief, NonEmptyTrimmed)
{
    // Only surrounding whitespace is trimmed; blank or null input yields an empty result.
    EXPECT_EQ(nonEmptyTrimmed(QStringLiteral(" a b \n")), QStringLiteral("a b"));
    EXPECT_FALSE(nonEmptyTrimmed(QStringLiteral(" \t\n")));
    EXPECT_FALSE(nonEmptyTrimmed(QString()));
}

} // namespace
