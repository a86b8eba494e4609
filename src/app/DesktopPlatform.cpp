/*
 * Builds the real desktop backends once at start-up and lends them out. create() opens the X11
 * connection first and gives up without it. It then makes every backend and shares that one
 * connection with the X11 ones. The speech engine's model downloader may accept checksums from a
 * model hub on this computer. platform() hands out non-owning pointers that stay valid while this
 * object lives, plus a shared pointer to the speech engine.
 */
#include "app/DesktopPlatform.h"

#include "app/QtScheduler.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/audio/MicrophoneInput.h"
#include "platform/process/MaimScreenCaptureTool.h"
#include "platform/qt/DesktopUrlOpener.h"
#include "platform/qt/QtClipboard.h"
#include "platform/sound/CanberraEventSounds.h"
#include "platform/system/QtScreenInfo.h"
#include "platform/system/SystemClock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11FloatingWindowDesktop.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/X11KeyGrabber.h"
#include "platform/x11/X11KeyMonitor.h"
#include "platform/x11/X11KeystrokeSender.h"
#include "platform/x11/X11PermissionsBackend.h"
#include "platform/x11/X11RunningApplications.h"

#include "services/speech/ModelDownloader.h"
#include "services/speech/WhisperSpeechEngine.h"

#include <QHostAddress>
#include <QNetworkAccessManager>

namespace {

// A model hub on this computer (HF_ENDPOINT on the loopback address: a mirror the user runs
// for themselves, or a test) may publish its own checksums in VELLICOT_MODEL_SHA1 as
// "ggml-small.bin=<sha1>[,...]". A hub anywhere else is held to the pinned checksums.
void acceptLocalHubChecksums(ModelDownloader &downloader)
{
    // An unset or empty variable leaves the pinned checksums as they are.
    const QString published = qEnvironmentVariable("VELLICOT_MODEL_SHA1");
    const QUrl endpoint = downloader.endpoint();
    QHostAddress host;
    const bool local =
        endpoint.host() == u"localhost" || (host.setAddress(endpoint.host()) && host.isLoopback());
    if (published.isEmpty() || !local)
        return;
    QHash<QString, QByteArray> table = downloader.publishedSha1();
    // Each comma-separated entry must be exactly "name=sha1". An entry with no '=' or with two of
    // them is skipped. So is a name the downloader does not already pin, so the table never gains
    // new files.
    for (const QString &entry : published.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('='));
        // For example, " ggml-small.bin = ABC123 " replaces the pinned value for "ggml-small.bin"
        // with "abc123": both sides are trimmed and the checksum is lowercased.
        if (parts.size() == 2 && table.contains(parts.at(0).trimmed()))
            table.insert(parts.at(0).trimmed(), parts.at(1).trimmed().toLatin1().toLower());
    }
    // The edited copy is written back whole. When no entry matched, it equals the table that was
    // read.
    downloader.setPublishedSha1(table);
}

} // namespace

std::unique_ptr<DesktopPlatform> DesktopPlatform::create()
{
    // Null when there is no display. The caller then gets null and no backend is made.
    std::shared_ptr<X11Connection> connection = X11Connection::open();
    if (!connection)
        return nullptr;
    std::unique_ptr<DesktopPlatform> desktop(new DesktopPlatform());
    desktop->m_connection = connection;
    desktop->m_audioInput = std::make_unique<MicrophoneInput>();
    desktop->m_permissions = std::make_unique<X11PermissionsBackend>();
    desktop->m_frontmost = std::make_unique<X11FrontmostApplication>(connection);
    desktop->m_runningApplications = std::make_unique<X11RunningApplications>();
    desktop->m_clipboard = std::make_unique<QtClipboard>();
    desktop->m_keystrokes = std::make_unique<X11KeystrokeSender>(connection);
    desktop->m_sounds = std::make_unique<CanberraEventSounds>();
    // Made before the screen capture tool, which is given a pointer to it.
    desktop->m_keyGrabber = std::make_unique<X11KeyGrabber>(connection);
    desktop->m_screenCapture =
        std::make_unique<MaimScreenCaptureTool>(QStringLiteral("maim"), desktop->m_keyGrabber.get());
    desktop->m_keyMonitor = std::make_unique<X11KeyMonitor>();
    desktop->m_screens = std::make_unique<QtScreenInfo>();
    desktop->m_floatingWindows = std::make_unique<X11FloatingWindowDesktop>(connection);
    desktop->m_clock = std::make_unique<SystemClock>();
    desktop->m_scheduler = std::make_unique<QtScheduler>();
    desktop->m_network = std::make_unique<QNetworkAccessManager>();
    desktop->m_urlOpener = std::make_unique<DesktopUrlOpener>();
    auto engine = std::make_shared<WhisperSpeechEngine>();
    // Applied before the engine is stored and handed out, so every download it makes sees the
    // adjusted checksums.
    acceptLocalHubChecksums(engine->downloader());
    desktop->m_speechEngine = engine;
    return desktop;
}

// Defined here, where every backend type is complete, so the unique_ptr members can be destroyed.
DesktopPlatform::~DesktopPlatform() = default;

AppPlatform DesktopPlatform::platform() const
{
    AppPlatform p;
    p.audioInput = m_audioInput.get();
    p.permissions = m_permissions.get();
    p.frontmost = m_frontmost.get();
    p.runningApplications = m_runningApplications.get();
    p.clipboard = m_clipboard.get();
    p.keystrokes = m_keystrokes.get();
    p.sounds = m_sounds.get();
    p.screenCapture = m_screenCapture.get();
    p.keyGrabber = m_keyGrabber.get();
    p.keyMonitor = m_keyMonitor.get();
    p.screens = m_screens.get();
    p.floatingWindows = m_floatingWindows.get();
    p.clock = m_clock.get();
    p.scheduler = m_scheduler.get();
    // Settings and profile are process-wide instances, not owned here.
    p.settings = &Settings::shared();
    p.profile = &UserProfile::shared();
    p.network = m_network.get();
    p.urlOpener = m_urlOpener.get();
    // The only member lent as shared ownership. Every other field is a raw pointer that must not
    // outlive this object.
    p.speechEngine = m_speechEngine;
    return p;
}
