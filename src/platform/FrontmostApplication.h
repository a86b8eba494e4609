#pragma once

#include "platform/RunningApplication.h"

#include <optional>

// The application window in front of the user, and bringing it back to the front.
class FrontmostApplication
{
public:
    virtual ~FrontmostApplication() = default;

    // None when no window is active or the active window is gone. Asks the display only, never
    // the file system: the name is the window's class (see withDesktopEntry).
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // The window's current title (empty when it has an empty one); none when the window is gone.
    virtual std::optional<QString> windowTitle(const RunningApplication &application) = 0;
    // Asks the window manager to activate the window; false when the window is gone.
    virtual bool activate(const RunningApplication &application) = 0;
    // The application as its desktop entry completes it: the entry's name (the window's class
    // stays when there is none) and the further ids it goes by (the entry's file id and
    // StartupWMClass). It reads files, so callers run it on a worker thread; safe on any thread.
    virtual RunningApplication withDesktopEntry(RunningApplication application) const = 0;
};
