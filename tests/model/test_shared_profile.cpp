#include "model/UserProfile.h"
#include "platform/fake/FakeScreenInfo.h"

#include <gtest/gtest.h>

// The process's one profile learns the main screen's inset from the ScreenInfo seam, so a
// camera housing forced in a test reaches the recorder's default layout. (Its own binary:
// the shared profile is made once per process.)
TEST(SharedUserProfile, DefaultLayoutAsksTheScreenInfoSeam)
{
    FakeScreenInfo screens;
    screens.setScreens({});
    EXPECT_EQ(screens.mainScreenTopInset(), 0.0);
    screens.setScreens({{QStringLiteral("built-in"), QRect(0, 0, 1512, 982), QRect(0, 32, 1512, 950),
                         QMargins(0, 32, 0, 0)}});
    UserProfile::setMainScreenTopInsetSource([&screens] { return screens.mainScreenTopInset(); });
    EXPECT_EQ(UserProfile::shared().pillPositionMode(), PillPositionMode::notch);
}
