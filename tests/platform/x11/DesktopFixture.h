#pragma once

#include "LockState.h"
#include "TestDesktop.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FrontmostApplication.h"

#include <gtest/gtest.h>

#include <memory>

// Desktop tests start and end with Caps Lock and Num Lock off: a lock left on by one test
// changes the modifier state every later shortcut and tap is judged by.
class DesktopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = X11Connection::open();
        ASSERT_TRUE(connection) << "needs the X display of scripts/test-session";
        setLock(LockKey::CapsLock, false);
        setLock(LockKey::NumLock, false);
    }
    void TearDown() override
    {
        if (connection) {
            setLock(LockKey::CapsLock, false);
            setLock(LockKey::NumLock, false);
        }
    }

    void setLock(LockKey key, bool on)
    {
        if (lockIsOn(*connection, key) != on) {
            ASSERT_TRUE(testdesktop::xtestKeys(
                {key == LockKey::CapsLock ? QStringLiteral("Caps_Lock") : QStringLiteral("Num_Lock")}));
        }
        ASSERT_TRUE(testdesktop::waitFor([&] { return lockIsOn(*connection, key) == on; }));
    }

    static bool waitUntilFrontmost(X11FrontmostApplication &frontmost, quint64 window)
    {
        return testdesktop::waitFor([&] {
            const auto application = frontmost.frontmostApplication();
            return application && application->windowId == window;
        });
    }

    std::shared_ptr<X11Connection> connection;
};
