#pragma once

#include <QString>

// Why a screenshot could not be taken or stored.
struct ScreenshotError
{
    enum class Code {
        permissionDenied, // no screen-capture access (full screen only)
        captureFailure,   // the non-interactive capture produced no image
        encodingFailed,   // an image cannot be turned into PNG data
        cancelled,        // an interactive capture produced no image (Escape)
        launchFailed,     // the screenshot tool could not be started
        fileError,        // the screenshots folder or a file could not be written
    };

    Code code;
    QString detail; // the system's own words, where there are some

    // One sentence for the user, after "Screenshot failed: ".
    QString description() const;

    bool operator==(const ScreenshotError &other) const { return code == other.code; }
};
