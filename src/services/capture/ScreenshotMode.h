#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a screenshot is taken; the raw values are what the mode picker stores.
enum class ScreenshotMode {
    fullScreen, // the whole screen, without interaction
    window,     // one window that the user clicks
    region,     // a rectangle that the user draws
};

inline QList<ScreenshotMode> allScreenshotModes()
{
    return {ScreenshotMode::fullScreen, ScreenshotMode::window, ScreenshotMode::region};
}

inline QString rawValue(ScreenshotMode mode)
{
    switch (mode) {
    case ScreenshotMode::fullScreen:
        return QStringLiteral("fullScreen");
    case ScreenshotMode::window:
        return QStringLiteral("window");
    case ScreenshotMode::region:
        return QStringLiteral("region");
    }
    return {};
}

inline std::optional<ScreenshotMode> screenshotModeFromRawValue(const QString &value)
{
    for (ScreenshotMode mode : allScreenshotModes()) {
        if (rawValue(mode) == value)
            return mode;
    }
    return std::nullopt;
}
