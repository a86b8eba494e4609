#pragma once

#include "services/capture/ScreenshotMode.h"

#include <QString>

// What a waiting screenshot pick asks of the user, and how to give it up: the recorder and the
// note's pane say it in the same words.
namespace screenshotpicktext {

inline QString request(ScreenshotMode mode)
{
    return mode == ScreenshotMode::region ? QStringLiteral("Drag over the area to capture")
                                          : QStringLiteral("Click the window to capture");
}

// escapes: whether Escape gives the pick up; another program may hold the key, and then only a
// right click does.
inline QString hint(bool escapes)
{
    return escapes ? QStringLiteral("Esc or right-click to cancel") : QStringLiteral("Right-click to cancel");
}

} // namespace screenshotpicktext
