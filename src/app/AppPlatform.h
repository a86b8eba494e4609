#pragma once

#include <QString>

#include <memory>

class AudioInput;
class Clipboard;
class Clock;
class EventSounds;
class FrontmostApplication;
class KeyGrabber;
class KeyMonitor;
class KeystrokeSender;
class PermissionsBackend;
class RunningApplications;
class QNetworkAccessManager;
class Scheduler;
class ScreenCaptureTool;
class ScreenInfo;
class UrlOpener;
class FloatingWindowDesktop;
class Settings;
class SpeechEngine;
class UserProfile;

// Everything AppState reaches the desktop through. The shell fills it with the real
// backends, tests with the fakes of platform/fake; none of the pointers is owned by
// AppState, and all must outlive it. keyMonitor may be null (no key monitor on this desktop).
struct AppPlatform
{
    AudioInput *audioInput = nullptr;
    PermissionsBackend *permissions = nullptr;
    FrontmostApplication *frontmost = nullptr;
    // May be null (no list of running applications on this desktop).
    RunningApplications *runningApplications = nullptr;
    Clipboard *clipboard = nullptr;
    KeystrokeSender *keystrokes = nullptr;
    EventSounds *sounds = nullptr;
    ScreenCaptureTool *screenCapture = nullptr;
    KeyGrabber *keyGrabber = nullptr;
    KeyMonitor *keyMonitor = nullptr;
    ScreenInfo *screens = nullptr;
    // Null: the floating recorder gets no workspace hints and draws as if composited.
    FloatingWindowDesktop *floatingWindows = nullptr;
    Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    Settings *settings = nullptr;
    UserProfile *profile = nullptr;
    QNetworkAccessManager *network = nullptr;
    // Null: no web address is offered to be opened.
    UrlOpener *urlOpener = nullptr;
    // Null: the Whisper engine on models from the model hub.
    std::shared_ptr<SpeechEngine> speechEngine;
    // Empty: the database file of the user's data folder.
    QString databasePath;
};
