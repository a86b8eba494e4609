#pragma once

#include "platform/FrontmostApplication.h"
#include "platform/x11/X11Connection.h"

#include <memory>

// The active window of an EWMH window manager (_NET_ACTIVE_WINDOW). Its application id is
// _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the lower-cased WM_CLASS class;
// its name is the WM_CLASS class, and withDesktopEntry completes it from the desktop entry.
class X11FrontmostApplication : public FrontmostApplication
{
public:
    // A null connection (no display) finds no window.
    explicit X11FrontmostApplication(std::shared_ptr<X11Connection> connection);

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<QString> windowTitle(const RunningApplication &application) override;
    bool activate(const RunningApplication &application) override;
    RunningApplication withDesktopEntry(RunningApplication application) const override;

private:
    std::optional<unsigned long> activeWindow();

    std::shared_ptr<X11Connection> m_connection;
};
