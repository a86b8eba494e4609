#pragma once

#include "Sanitizers.h"

#include <QTest>

#include <functional>

// Runs the event loop until the condition holds or the time is up; true when it held. The
// limit is longer under the sanitizers, which costs nothing when the condition comes true.
// Use it as ASSERT_TRUE(waitUntil(...)): the QTRY_* macros report their failures to QTest,
// which a GoogleTest binary never hears of, so a timed-out QTRY passes silently.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, testsupport::timeLimit(timeoutMs));
}
