/*
 * Checks renderTemplate against exact outputs. A table pairs a transcript, a template and a sender
 * name with the expected text, and a second test runs every built-in template over one transcript
 * that speaks many labels. The helper builtIn fetches a shipped template by id, and custom builds
 * one from a body, a slot order and a cleanup style, so each case names its template in one
 * expression. Together the cases fix how slots are filled, which placeholders match, what a
 * missing slot shows and how each cleanup style shapes the text.
 */
#include "services/text/TemplateEngine.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

Template builtIn(const QUuid &id)
{
    for (const Template &t : Template::builtInTemplates()) {
        if (t.id == id)
            return t;
    }
    // An unknown id fails the current test but still returns a default Template, so the table is
    // still built and the other cases still run.
    ADD_FAILURE() << "no built-in template";
    return Template();
}

Template custom(const QString &body, const QStringList &labels, CleanupStyle style = CleanupStyle::clean)
{
    Template t;
    t.id = QUuid::createUuid();
    t.body = body;
    // slotOrder lists the labels the transcript is split on. An empty list makes the whole
    // transcript the content slot, as NoLabelsIsContent in the slot tests shows.
    t.slotOrder = labels;
    t.cleanupStyle = style;
    return t;
}

TEST(RenderTemplate, Table)
{
    struct Case
    {
        const char *name;
        QString transcript;
        Template tmpl;
        QString sender;
        QString expected;
    } cases[] = {
        {"Standup", QStringLiteral("Yesterday I fixed the build. Today I write tests. Blockers none."),
         builtIn(Template::standupID()), QString(),
         QStringLiteral("**Yesterday:** I fixed the build.\n**Today:** I write tests.\n**Blockers:** None.")},
        {"StandupAnyOrderWithColon",
         QStringLiteral("blockers none today: I write tests yesterday I fixed the build"),
         builtIn(Template::standupID()), QString(),
         QStringLiteral("**Yesterday:** I fixed the build.\n**Today:** I write tests.\n**Blockers:** None.")},
        {"StandupMissingSlots", QStringLiteral("I fixed the build"), builtIn(Template::standupID()),
         QString(),
         QStringLiteral("**Yesterday:** I fixed the build.\n**Today:** [today]\n**Blockers:** [blockers]")},
        {"CodeComment", QStringLiteral("rename the login button"), builtIn(Template::codeCommentID()),
         QString(), QStringLiteral("// rename the login button.")},
        {"EmptyTranscriptOneSlot", QString(), builtIn(Template::genericCleanID()), QString(),
         QStringLiteral("[content].")},
        {"EmptyBody", QStringLiteral("anything at all"), custom(QString(), {}), QString(), QString()},
        {"BodyWithoutPlaceholder", QStringLiteral("ignored"), custom(QStringLiteral("fixed text"), {}),
         QString(), QStringLiteral("Fixed text.")},
        {"EmailStyleSigns", QStringLiteral("um thanks for the update"), builtIn(Template::emailReplyID()),
         QStringLiteral("Ann"), QStringLiteral("Hi,\n\nThanks for the update.\n\nBest,\nAnn")},
        {"BulletsStyle", QStringLiteral("We met. We ate."), builtIn(Template::meetingNoteID()), QString(),
         QStringLiteral("\u2022 We met.\n\u2022 We ate.")},
        {"TasksStyle", QStringLiteral("send the file. Maybe later."), builtIn(Template::genericTasksID()),
         QString(), QStringLiteral("- [ ] Send the file.\n\u2022 Maybe later.")},
        {"MultiSlotIgnoresStyle", QStringLiteral("a one b two"),
         custom(QStringLiteral("{{a}}\n{{b}}"), {QStringLiteral("a"), QStringLiteral("b")},
                CleanupStyle::bullets),
         QString(), QStringLiteral("One.\nTwo.")},
        {"PlaceholderCaseMustMatchLabel", QStringLiteral("first"),
         custom(QStringLiteral("{{Content}} {{content}}"), {QStringLiteral("content")}), QString(),
         QStringLiteral("[Content] first.")},
        {"NonPlaceholderBracesStay", QStringLiteral("x"), custom(QStringLiteral("{{a b}} {{content}}"), {}),
         QString(), QStringLiteral("{{a b}} x.")},
        {"OneSlotBodyLinesCollapse", QStringLiteral("hello"),
         custom(QStringLiteral("Note:\n{{content}}"), {}), QString(), QStringLiteral("Note: hello.")},
        {"NoiseOnlyMultiSlot", QStringLiteral("a um b hmm"),
         custom(QStringLiteral("{{a}}|{{b}}"), {QStringLiteral("a"), QStringLiteral("b")}), QString(),
         QStringLiteral("|")},
        {"UnicodeAndEmoji", QStringLiteral("\u00e9t\u00e9 \U0001F600 super"),
         builtIn(Template::genericCleanID()), QString(), QStringLiteral("\u00c9t\u00e9 \U0001F600 super.")},
    };
    // The cases expect the following. A missing slot renders as its label in square brackets, and
    // a one-slot body joins its lines with a space. A multi-slot body ignores the cleanup style.
    // Placeholders match labels case-sensitively, so {{Content}} renders as the empty slot
    // [Content].
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderTemplate(c.transcript, c.tmpl, c.sender), c.expected);
    }
}

TEST(RenderTemplate, EveryBuiltInRendersWithoutPlaceholdersLeft)
{
    // The transcript speaks words such as title, steps, yesterday and today, so templates with
    // those labels get text. Every built-in must still leave no {{ behind and give non-empty text.
    for (const Template &t : Template::builtInTemplates()) {
        SCOPED_TRACE(t.name.toStdString());
        const QString rendered =
            renderTemplate(QStringLiteral("title crash steps open it expected works actual "
                                          "fails yesterday a today b blockers c"),
                           t, QStringLiteral("Me"));
        EXPECT_FALSE(rendered.contains(QStringLiteral("{{")));
        EXPECT_FALSE(rendered.isEmpty());
    }
}

} // namespace
