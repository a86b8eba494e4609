#include "platform/x11/X11PermissionsBackend.h"

#include <QProcess>
#include <QStandardPaths>

#include <optional>

#include <X11/Xlib.h>

namespace {

// A short-lived connection of our own: the checks are rare and must not depend on which
// Qt platform plugin runs the application.
struct DisplayConnection
{
    Display *display = XOpenDisplay(nullptr);
    ~DisplayConnection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

bool displayHasExtension(const char *name)
{
    DisplayConnection connection;
    if (!connection.display)
        return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(connection.display, name, &opcode, &event, &error) == True;
}

bool displayIsReachable()
{
    return DisplayConnection().display != nullptr;
}

struct SettingsProgram
{
    QString path;
    QStringList arguments;
};

// The sound settings of the desktops that have them: GNOME's panel, else PulseAudio's mixer
// on its input devices.
std::optional<SettingsProgram> soundSettingsProgram()
{
    const std::pair<QString, QStringList> known[] = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}},
    };
    for (const auto &[name, arguments] : known) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return SettingsProgram{path, arguments};
    }
    return std::nullopt;
}

} // namespace

MicAuthorization X11PermissionsBackend::micAuthorizationStatus() const
{
    return MicAuthorization::authorized;
}

QCoro::Task<bool> X11PermissionsBackend::requestMicAccess()
{
    co_return true;
}

bool X11PermissionsBackend::isAccessibilityTrusted(bool /*prompt*/)
{
    return displayHasExtension("XTEST");
}

bool X11PermissionsBackend::preflightScreenCapture() const
{
    return displayIsReachable();
}

bool X11PermissionsBackend::requestScreenCapture()
{
    return displayIsReachable();
}

void X11PermissionsBackend::activateApplication()
{
    // No question is ever shown on X11, so there is nothing to bring forward.
}

void X11PermissionsBackend::openPrivacySettings(PrivacyPane pane)
{
    if (pane != PrivacyPane::microphone)
        return;
    if (const std::optional<SettingsProgram> program = soundSettingsProgram())
        QProcess::startDetached(program->path, program->arguments);
}

bool X11PermissionsBackend::hasPrivacySettings(PrivacyPane pane) const
{
    return pane == PrivacyPane::microphone && soundSettingsProgram().has_value();
}
