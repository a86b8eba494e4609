#pragma once

#include "platform/FrontmostApplication.h"
#include "platform/x11/X11Connection.h"

#include <memory>

// The active window of an EWMH window manager (_NET_ACTIVE_WINDOW). Its application id is
// _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the lower-cased WM_CLASS class;
// its name is the WM_CLASS class, and desktopEntryName finds the desktop entry's.
class X11FrontmostApplication : public FrontmostApplication
{
public:
    // A null connection (no display) finds no window.
    explicit X11FrontmostApplication(std::shared_ptr<X11Connection> connection);

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<QString> windowTitle(const RunningApplication &application) override;
    bool activate(const RunningApplication &application) override;
    QString desktopEntryName(const RunningApplication &application) const override;

private:
    std::optional<unsigned long> activeWindow();
    // One 32-bit item of the given type (a window id, a process id); none when absent.
    std::optional<unsigned long> longProperty(unsigned long window, const char *name, unsigned long type);
    // A UTF8_STRING property; none when absent, the window gone or the type another.
    std::optional<QString> utf8Property(unsigned long window, const char *name);

    std::shared_ptr<X11Connection> m_connection;
};
