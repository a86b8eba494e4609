#pragma once

#include "app/AppPlatform.h"

#include <memory>

class X11Connection;

// The real desktop backends (X11, PulseAudio, libcanberra, maim), owned for the life of the
// process and lent to AppState.
class DesktopPlatform
{
public:
    // Null when there is no X11 display to work with.
    static std::unique_ptr<DesktopPlatform> create();
    ~DesktopPlatform();

    AppPlatform platform() const;

private:
    DesktopPlatform() = default;

    std::shared_ptr<X11Connection> m_connection;
    std::unique_ptr<AudioInput> m_audioInput;
    std::unique_ptr<PermissionsBackend> m_permissions;
    std::unique_ptr<FrontmostApplication> m_frontmost;
    std::unique_ptr<RunningApplications> m_runningApplications;
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<KeystrokeSender> m_keystrokes;
    std::unique_ptr<EventSounds> m_sounds;
    std::unique_ptr<ScreenCaptureTool> m_screenCapture;
    std::unique_ptr<KeyGrabber> m_keyGrabber;
    std::unique_ptr<KeyMonitor> m_keyMonitor;
    std::unique_ptr<ScreenInfo> m_screens;
    std::unique_ptr<FloatingWindowDesktop> m_floatingWindows;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<UrlOpener> m_urlOpener;
    std::shared_ptr<SpeechEngine> m_speechEngine;
};
