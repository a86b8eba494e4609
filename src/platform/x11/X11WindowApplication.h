#pragma once

#include "platform/RunningApplication.h"

#include <QList>
#include <QString>

#include <optional>

struct _XDisplay;

// What an application window says about itself, read the same way wherever it is asked, so
// the window in front and the list of running applications name an application alike. X
// errors (a window that has just gone) are trapped: the answer is then "none".
namespace X11WindowApplication {

// One 32-bit item of the given type (a window id, a process id); none when absent.
std::optional<unsigned long> longProperty(_XDisplay *display, unsigned long window, const char *name,
                                          unsigned long type);
// Up to maxItems 32-bit items of the given type (a list of window ids); empty when absent or
// when the window is gone.
QList<unsigned long> longListProperty(_XDisplay *display, unsigned long window, const char *name,
                                      unsigned long type, long maxItems);
// A UTF8_STRING property; none when absent, the window gone or the type another.
std::optional<QString> utf8Property(_XDisplay *display, unsigned long window, const char *name);

// What the display says of the window, without reading any file: the application id is
// _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the lower-cased WM_CLASS class;
// the name is the WM_CLASS class. None when the window is gone.
std::optional<RunningApplication> describeWindow(_XDisplay *display, unsigned long window);
// The name from the application's desktop entry, when it has one, and the further ids it
// goes by (the entry's file id and StartupWMClass). Reads files: keep it off the main thread.
RunningApplication withDesktopEntry(RunningApplication application);
// Both of the above.
std::optional<RunningApplication> describe(_XDisplay *display, unsigned long window);

} // namespace X11WindowApplication
