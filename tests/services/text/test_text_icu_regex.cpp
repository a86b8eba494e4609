/*
 * Checks IcuRegex through its public surface. escape() must give a pattern that matches only the
 * literal, including metacharacters, \Q\E and a character outside the Basic Multilingual Plane. An
 * invalid pattern must report itself and leave findAll and replaceAll inert. Replacement text must
 * be inserted verbatim.
 */
#include "services/text/IcuRegex.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(IcuRegex, EscapedTextMatchesOnlyItself)
{
    const QString literal = QStringLiteral("a.b*c+?(x)[y]{2}^$|\\/#- \u00e9\U0001F600 \\Q\\E");
    const IcuRegex pattern(IcuRegex::escape(literal));
    ASSERT_TRUE(pattern.isValid());
    const QString text = QStringLiteral("axb ") + literal + QStringLiteral(" aab");
    const QList<IcuRegex::Match> matches = pattern.findAll(text);
    ASSERT_EQ(matches.size(), 1);
    // The prefix "axb " is four UTF-16 units. The end offset counts the emoji as two units, as
    // QString::size does.
    EXPECT_EQ(matches[0].whole.start, 4);
    EXPECT_EQ(matches[0].whole.end, 4 + literal.size());
}

TEST(IcuRegex, InvalidPatternMatchesNothing)
{
    const IcuRegex pattern(QStringLiteral("(unclosed"));
    EXPECT_FALSE(pattern.isValid());
    EXPECT_TRUE(pattern.findAll(QStringLiteral("(unclosed")).isEmpty());
    EXPECT_EQ(pattern.replaceAll(QStringLiteral("keep"), QStringLiteral("x")), QStringLiteral("keep"));
}

TEST(IcuRegex, ReplacementIsLiteralAndGroupsAreReported)
{
    const IcuRegex pattern(QStringLiteral("(a)|(b)"));
    EXPECT_EQ(pattern.replaceAll(QStringLiteral("abc"), QStringLiteral("$1\\")), QStringLiteral("$1\\$1\\c"));
    const QList<IcuRegex::Match> matches = pattern.findAll(QStringLiteral("b"));
    ASSERT_EQ(matches.size(), 1);
    // groups[0] is the first capture group, so the "(a)" branch that did not match gives an
    // invalid span.
    EXPECT_FALSE(matches[0].groups[0].isValid());
    EXPECT_EQ(matches[0].groups[1].start, 0);
}

} // namespace
