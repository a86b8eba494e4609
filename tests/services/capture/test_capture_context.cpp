/*
 * Checks how CaptureContextDetector maps an application id to a CaptureContext, and that the
 * built-in templates' trigger ids agree with that mapping. The first test is a table of ids with
 * the context each should give. The second looks up four built-in templates by id and checks that
 * each listed id both triggers the template and maps to its context. The third gives a fake
 * frontmost application to detect and compares the whole DetectedContext.
 */
#include "model/Template.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "services/capture/CaptureContextDetector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One row of the id table: an application id as Latin-1 text and the context forBundleID should
// return for it.
struct IdRow
{
    const char *id;
    CaptureContext expected;
};

TEST(CaptureContextDetector, KindByApplicationId)
{
    // Matching is exact and case-sensitive. "com.apple.safari" and "Firefox" differ from known ids
    // only in case, and "com.microsoft.teams" lacks the trailing "2"; all three fall to general,
    // as do the empty id and an unknown one.
    const IdRow rows[] = {
        {"com.apple.Safari", CaptureContext::browser},
        {"com.apple.safari", CaptureContext::general},
        {"com.microsoft.teams2", CaptureContext::colleague},
        {"com.microsoft.teams", CaptureContext::general},
        {"", CaptureContext::general},
        {"com.apple.Terminal", CaptureContext::code},
        {"com.apple.mail", CaptureContext::email},
        {"md.obsidian", CaptureContext::writing},
        {"org.mozilla.firefox", CaptureContext::browser},
        {"firefox", CaptureContext::browser},
        {"Firefox", CaptureContext::general},
        {"org.gnome.Terminal", CaptureContext::code},
        {"code", CaptureContext::code},
        {"jetbrains-idea-ce", CaptureContext::code},
        {"org.gnome.Evolution", CaptureContext::email},
        {"thunderbird", CaptureContext::email},
        {"slack", CaptureContext::colleague},
        {"org.telegram.desktop", CaptureContext::colleague},
        {"obsidian", CaptureContext::writing},
        {"md.obsidian.Obsidian", CaptureContext::writing},
        {"google-chrome", CaptureContext::browser},
        {"vellicot", CaptureContext::general},
    };
    for (const IdRow &row : rows) {
        // One test covers every row, so the trace names the id that failed.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(CaptureContextDetector::forBundleID(QString::fromLatin1(row.id)), row.expected);
    }
}

// An application the context knows as chat, editor, mail or notes triggers the built-in
// template for it under every id it goes by, Flatpak ids included.
TEST(CaptureContextDetector, BuiltInTriggersShareTheContextsApplicationIds)
{
    // Each row ties a built-in template to a context and the ids both should share. Every id is
    // checked in both directions, so an id added to one list but not the other fails here.
    const struct
    {
        QUuid templateId;
        CaptureContext context;
        std::initializer_list<const char *> ids;
    } rows[] = {
        {Template::slackMessageID(),
         CaptureContext::colleague,
         {"slack", "com.slack.Slack", "discord", "com.discordapp.Discord"}},
        {Template::codeCommentID(),
         CaptureContext::code,
         {"code", "code-oss", "com.visualstudio.code", "cursor"}},
        {Template::emailReplyID(),
         CaptureContext::email,
         {"org.gnome.Evolution", "evolution", "thunderbird", "org.mozilla.Thunderbird"}},
        {Template::journalEntryID(), CaptureContext::writing, {"obsidian", "md.obsidian.Obsidian"}},
    };
    const QList<Template> builtIns = Template::builtInTemplates();
    for (const auto &row : rows) {
        const auto found = std::find_if(builtIns.begin(), builtIns.end(),
                                        [&](const Template &t) { return t.id == row.templateId; });
        // ASSERT ends the test when a template id is missing from builtInTemplates, since
        // dereferencing end() below would be undefined.
        ASSERT_NE(found, builtIns.end());
        for (const char *id : row.ids) {
            SCOPED_TRACE(id);
            // The template's name goes into the failure message so the failing row can be told
            // apart.
            EXPECT_TRUE(found->triggerBundleIDs.contains(QString::fromLatin1(id)))
                << found->name.toStdString();
            EXPECT_EQ(CaptureContextDetector::forBundleID(QString::fromLatin1(id)), row.context);
        }
    }
}

TEST(CaptureContextDetector, DetectedContextOfTheApplicationInFront)
{
    FakeFrontmostApplication frontmost;
    // The fake's titles are looked up by the first field, so 7 here picks up the title inserted on
    // the next line.
    const RunningApplication browser{7, 70, QStringLiteral("firefox"), QStringLiteral("Firefox")};
    frontmost.titles.insert(7, QStringLiteral("Pull request #12 – Mozilla Firefox"));

    // With no application at all, detect returns a default-constructed DetectedContext.
    EXPECT_EQ(CaptureContextDetector::detect(frontmost, std::nullopt), DetectedContext{});
    EXPECT_EQ(CaptureContextDetector::detect(frontmost, browser),
              (DetectedContext{QStringLiteral("firefox"),
                               QStringLiteral("Pull request #12 – Mozilla Firefox"),
                               CaptureContext::browser,
                               QStringLiteral("Firefox"),
                               {}}));
    // A window that is gone has no title; an application without an id gives only "general".
    const RunningApplication gone{8, 0, QStringLiteral("slack"), QString()};
    // No title is stored under 8, so the title is nullopt, and the empty fourth field also comes
    // back as nullopt rather than an empty string.
    EXPECT_EQ(CaptureContextDetector::detect(frontmost, gone),
              (DetectedContext{
                  QStringLiteral("slack"), std::nullopt, CaptureContext::colleague, std::nullopt, {}}));
    frontmost.titles.insert(9, QStringLiteral("untitled"));
    // A title is stored under 9 and the fourth field is set, yet the empty id makes detect drop
    // both and return the default.
    EXPECT_EQ(
        CaptureContextDetector::detect(frontmost, RunningApplication{9, 0, QString(), QStringLiteral("x")}),
        DetectedContext{});
}

} // namespace
