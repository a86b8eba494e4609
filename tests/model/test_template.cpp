/*
 * Checks the built-in templates and template text handling: builtInTemplates gives ten enabled
 * built-ins with fixed ids, sort orders in steps of ten and one shared creation time,
 * placeholderNames reads the {{name}} slots of a body, and an empty trigger pattern survives JSON
 * as an empty value.
 */
#include "model/Template.h"

#include <gtest/gtest.h>

TEST(Template, BuiltInsHaveFixedIdsAndSlots)
{
    const auto builtIns = Template::builtInTemplates();
    ASSERT_EQ(builtIns.size(), 10);
    EXPECT_EQ(Template::bugReportID().toString(QUuid::WithoutBraces),
              QStringLiteral("11111111-0000-4000-8000-000000000001"));
    EXPECT_EQ(Template::genericTasksID().toString(QUuid::WithoutBraces).toUpper(),
              QStringLiteral("11111111-0000-4000-8000-00000000000A"));
    for (qsizetype i = 0; i < builtIns.size(); ++i) {
        const Template &t = builtIns[i];
        SCOPED_TRACE(t.name.toStdString());
        // Sort order follows position: index 0 has 10, index 9 has 100.
        EXPECT_EQ(t.sortOrder, 10 * (i + 1));
        EXPECT_TRUE(t.isBuiltIn && t.isEnabled);
        EXPECT_EQ(t.createdAt, builtIns[0].createdAt);
        const QStringList expected =
            t.slotOrder.isEmpty() ? QStringList{QStringLiteral("content")} : t.slotOrder;
        EXPECT_EQ(t.placeholderNames(), expected);
    }
    EXPECT_EQ(builtIns[1].triggerWindowTitlePattern, QStringLiteral("standup|daily"));
    EXPECT_TRUE(builtIns[3].triggerBundleIDs.contains(QStringLiteral("com.microsoft.VSCode")));
    EXPECT_TRUE(builtIns[3].triggerBundleIDs.contains(QStringLiteral("code")));
}

TEST(Template, PlaceholderNames)
{
    struct Case
    {
        const char *name;
        QString body;
        QStringList expected;
    };
    // Each name counts once, in the order first seen and with case kept; a name with blanks, a
    // hyphen or a non-ASCII letter is no placeholder, nor is a single-braced one, while the inner
    // pair of triple braces still yields x.
    const Case cases[] = {
        {"each name once, in order",
         QStringLiteral("{{a}} {{b}} {{a}}"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"names are case-sensitive",
         QStringLiteral("{{A}}{{a}}"),
         {QStringLiteral("A"), QStringLiteral("a")}},
        {"blanks, hyphens, single braces", QStringLiteral("{{ a }} {{a-b}} {c}"), {}},
        {"triple braces", QStringLiteral("{{{x}}}"), {QStringLiteral("x")}},
        {"non-ASCII letter", QStringLiteral("{{caf\u00e9}}"), {}},
        {"empty body", QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Template t;
        t.body = c.body;
        EXPECT_EQ(t.placeholderNames(), c.expected);
    }
}

TEST(Template, EmptyPatternIsNotAbsent)
{
    Template a = Template::builtInTemplates().first();
    Template b = a;
    // An empty pattern is a value of its own: it makes the template differ, and toJson and
    // fromJson must keep it as written.
    b.triggerWindowTitlePattern = QString();
    EXPECT_NE(a, b);
    const auto read = Template::fromJson(b.toJson());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, b);
}
