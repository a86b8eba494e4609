#pragma once

#include "model/CaptureContext.h"

#include <QString>
#include <QStringList>

#include <optional>

// The application that was in front when a recording started. bundleID holds the
// application id (reverse-DNS id or lower-cased WM_CLASS class on Linux).
struct DetectedContext
{
    std::optional<QString> bundleID;
    std::optional<QString> windowTitle;
    CaptureContext captureContext = CaptureContext::general;
    std::optional<QString> appName;
    // Further ids of the same application (its desktop entry's file id, its window class), so
    // a template that names it by one of them is still its template.
    QStringList otherBundleIDs;

    friend bool operator==(const DetectedContext &, const DetectedContext &) = default;
};
