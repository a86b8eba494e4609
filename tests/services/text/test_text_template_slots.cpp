/*
 * Checks parseSpokenSlots, which splits a spoken transcript into a hash from label to text. The
 * table covers the rules: labels match whole words in any case, with or without a colon and in any
 * order, and the text after a label runs to the next label, trimmed. Text before the first label
 * is dropped. When no label is spoken the whole text goes to the first label, and with no labels
 * at all it goes to the key content. A further test covers labels that match the same word, and a
 * threaded test checks that many threads parsing at once still get their own results while the
 * pattern cache fills and is cleared.
 */
#include "services/text/TemplateEngine.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Slots = QHash<QString, QString>;

// The standup labels in the order they are tried; the first, yesterday, takes the text when no
// label is spoken.
const QStringList standup{QStringLiteral("yesterday"), QStringLiteral("today"), QStringLiteral("blockers")};

TEST(ParseSpokenSlots, Table)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList labels;
        Slots expected;
    } cases[] = {
        {"Empty", QStringLiteral("  \n"), standup, {}},
        {"OneLabelTakesAll",
         QStringLiteral(" all of it "),
         {QStringLiteral("x")},
         {{QStringLiteral("x"), QStringLiteral("all of it")}}},
        {"NoLabelsIsContent",
         QStringLiteral("text"),
         {},
         {{QStringLiteral("content"), QStringLiteral("text")}}},
        {"Standup",
         QStringLiteral("Yesterday I fixed the build. Today I write tests. Blockers none."),
         standup,
         {{QStringLiteral("yesterday"), QStringLiteral("I fixed the build.")},
          {QStringLiteral("today"), QStringLiteral("I write tests.")},
          {QStringLiteral("blockers"), QStringLiteral("none.")}}},
        {"AnyOrderAnyCaseWithColon",
         QStringLiteral("TODAY: I write tests blockers: none yesterday\tfixed it"),
         standup,
         {{QStringLiteral("today"), QStringLiteral("I write tests")},
          {QStringLiteral("blockers"), QStringLiteral("none")},
          {QStringLiteral("yesterday"), QStringLiteral("fixed it")}}},
        {"NoLabelSpokenFillsFirst",
         QStringLiteral("I fixed the build"),
         standup,
         {{QStringLiteral("yesterday"), QStringLiteral("I fixed the build")}}},
        {"TextBeforeFirstLabelDropped",
         QStringLiteral("Okay so. Yesterday I fixed it."),
         standup,
         {{QStringLiteral("yesterday"), QStringLiteral("I fixed it.")}}},
        {"LabelSpokenTwiceStaysInSlot",
         QStringLiteral("Today I plan. Today again."),
         standup,
         {{QStringLiteral("today"), QStringLiteral("I plan. Today again.")}}},
        {"LabelWithNothingAfterIt",
         QStringLiteral("Yesterday Today I write tests."),
         standup,
         {{QStringLiteral("today"), QStringLiteral("I write tests.")}}},
        {"LabelInsideWordDoesNotCount",
         QStringLiteral("todays plan"),
         standup,
         {{QStringLiteral("yesterday"), QStringLiteral("todays plan")}}},
        {"KeyIsLabelAsWritten",
         QStringLiteral("next steps: ship it notes: none"),
         {QStringLiteral("Next Steps"), QStringLiteral("Notes")},
         {{QStringLiteral("Next Steps"), QStringLiteral("ship it")},
          {QStringLiteral("Notes"), QStringLiteral("none")}}},
        {"LabelsAreLiteral",
         QStringLiteral("a.b first c-d second"),
         {QStringLiteral("a.b"), QStringLiteral("c-d")},
         {{QStringLiteral("a.b"), QStringLiteral("first")},
          {QStringLiteral("c-d"), QStringLiteral("second")}}},
        {"DotIsNoWildcard",
         QStringLiteral("axb first"),
         {QStringLiteral("a.b"), QStringLiteral("c")},
         {{QStringLiteral("a.b"), QStringLiteral("axb first")}}},
        {"UnicodeLabels",
         QStringLiteral("R\u00c9SUM\u00c9 \U0001F600 fine"),
         {QStringLiteral("r\u00e9sum\u00e9"), QStringLiteral("x")},
         {{QStringLiteral("r\u00e9sum\u00e9"), QStringLiteral("\U0001F600 fine")}}},
    };
    // The cases also show these rules. A label spoken again after its slot opened stays as text in
    // that slot. A label followed directly by another gets no entry. Labels match literally, so a
    // dot is no wildcard. The key is the label as written, not as spoken.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSpokenSlots(c.text, c.labels), c.expected);
    }
}

TEST(ParseSpokenSlots, RepeatedLabelsDoNotStop)
{
    // Today and today match the same spoken word, but only the first label, Today, gets a key. The
    // second spoken today stays inside its text instead of ending it.
    const Slots filled =
        parseSpokenSlots(QStringLiteral("Today a today b"),
                         {QStringLiteral("Today"), QStringLiteral("today"), QStringLiteral("x")});
    EXPECT_EQ(filled, (Slots{{QStringLiteral("Today"), QStringLiteral("a today b")}}));
}

} // namespace

namespace {

// The pattern cache is cleared when it grows; a call on another thread used to keep a
// reference into it across that clear.
TEST(ParseSpokenSlots, UsableFromManyThreadsWhileTheCacheTurnsOver)
{
    // Eight threads of 400 calls each give 3200 distinct label pairs, none repeated.
    constexpr int threadCount = 8;
    constexpr int rounds = 400;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < rounds; ++i) {
                // Ever new label lists, so the cache fills and is cleared again and again.
                const QString first = QStringLiteral("alpha%1x%2").arg(t).arg(i);
                const QString second = QStringLiteral("beta%1x%2").arg(t).arg(i);
                const QHash<QString, QString> parsed = parseSpokenSlots(
                    first + QStringLiteral(" one ") + second + QStringLiteral(" two"), {first, second});
                // Each call must return its own two slots. A wrong result is counted in the atomic
                // and checked once after every thread has joined.
                if (parsed.value(first) != QStringLiteral("one") ||
                    parsed.value(second) != QStringLiteral("two"))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
