/*
 * Checks the fixed look of the onboarding widgets: the background's star field must match recorded
 * values and stay within set ranges, the call-to-action capsule must keep one size whatever its
 * title, and the capsule and the link button must mark focus only when the keyboard brought it.
 * The focus checks share one helper, which takes two widgets laid out on one page.
 */
#include "views/onboarding/OnboardingBackground.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLinkButton.h"

#include "FocusMarkCheck.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

TEST(OnboardingLook, StarFieldIsFixed)
{
    const auto &stars = OnboardingBackground::stars();
    // The field always holds exactly 90 stars.
    ASSERT_EQ(stars.size(), 90);
    struct Expected
    {
        double x, y, diameter, alpha;
    };
    // Only the first three stars are compared with recorded values, to within 1e-4; the rest are
    // checked only against ranges below.
    const Expected first[] = {
        {0.2126, 0.2102, 2.2787, 0.1589},
        {0.7303, 0.3921, 1.7826, 0.2757},
        {0.4772, 0.4933, 1.9833, 0.3314},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(stars[i].x, first[i].x, 1e-4);
        EXPECT_NEAR(stars[i].y, first[i].y, 1e-4);
        EXPECT_NEAR(stars[i].diameter, first[i].diameter, 1e-4);
        EXPECT_NEAR(stars[i].alpha, first[i].alpha, 1e-4);
    }
    for (const auto &star : stars) {
        EXPECT_TRUE(star.x >= 0 && star.x < 1 && star.y >= 0 && star.y < 1);
        EXPECT_TRUE(star.diameter >= 0.8 && star.diameter < 2.6);
        EXPECT_TRUE(star.alpha >= 0.08 && star.alpha < 0.53);
    }
    // A star with alpha 0.5 gives opacity 0.3 with the flag off and its full 0.5 with the flag on.
    const OnboardingBackground::Star half{0, 0, 1, 0.5};
    EXPECT_DOUBLE_EQ(OnboardingBackground::starOpacity(half, false), 0.3);
    EXPECT_DOUBLE_EQ(OnboardingBackground::starOpacity(half, true), 0.5);
}

TEST(OnboardingLook, CallToActionKeepsItsSize)
{
    OnboardingCTAButton shortTitle(QStringLiteral("Go"));
    OnboardingCTAButton longTitle(
        QStringLiteral("A very long title that would never fit into the capsule at all"));
    // Both titles yield 280 by 52, so a long title never widens the capsule.
    EXPECT_EQ(shortTitle.size(), QSize(280, 52));
    EXPECT_EQ(longTitle.size(), QSize(280, 52));
    int presses = 0;
    QObject::connect(&shortTitle, &OnboardingCTAButton::clicked, [&]() { ++presses; });
    shortTitle.click();
    EXPECT_EQ(presses, 1);
}

// The capsule that ends a page ("Continue") takes the focus; it marks it where the keyboard
// brought it, and nowhere else.
TEST(OnboardingLook, CallToActionMarksTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    QWidget page;
    // Adding the buttons to a layout on the page reparents them, so the page deletes them.
    auto *column = new QVBoxLayout(&page);
    auto *back = new OnboardingCTAButton(QStringLiteral("Go Back"));
    auto *next = new OnboardingCTAButton(QStringLiteral("Continue"));
    column->addWidget(back);
    column->addWidget(next);
    expectFocusMarkedOnlyFromTheKeyboard(*back, *next);
}

// The pages' skip links take the focus too, and mark it the same way.
TEST(OnboardingLook, LinkMarksTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *next = new OnboardingCTAButton(QStringLiteral("Continue"));
    auto *skip = new OnboardingLinkButton(QStringLiteral("Skip for now"));
    column->addWidget(next);
    column->addWidget(skip);
    expectFocusMarkedOnlyFromTheKeyboard(*next, *skip);
}
