#pragma once

#include "model/CaptureContext.h"
#include "model/DetectedContext.h"
#include "platform/RunningApplication.h"

#include <optional>

class FrontmostApplication;

// What kind of application a capture comes from, and the context read from its window.
class CaptureContextDetector
{
public:
    // Exact, case-sensitive match against the known application ids (macOS bundle
    // identifiers and the Linux ids of the same applications); anything else is general.
    static CaptureContext forBundleID(const QString &bundleID);

    // The title of the application's window; none when the window is gone.
    static std::optional<QString> focusedWindowTitle(FrontmostApplication &frontmost,
                                                     const RunningApplication &application);

    // The context of the application that is in front: the empty context without one, and
    // only the kind (general) for an application without an id.
    static DetectedContext detect(FrontmostApplication &frontmost,
                                  const std::optional<RunningApplication> &application);
};
