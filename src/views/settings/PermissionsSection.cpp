/*
 * Shows the three permission cards and keeps them in line with PermissionsManager. refresh reads
 * the microphone, screen capture and accessibility state and pushes text, colours and button
 * titles into each card. It runs once at construction and on each changed signal of the manager.
 * Button clicks go to the manager or the platform backend, and the manager's changed signal then
 * redraws the cards. Each path does nothing when AppState has no manager.
 */
#include "views/settings/PermissionsSection.h"

#include "app/AppState.h"
#include "platform/PermissionsBackend.h"
#include "services/capture/PermissionsManager.h"
#include "views/settings/PermissionCard.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/SettingsSection.h"

#include <QVBoxLayout>

namespace {

// Used as the microphone default for a status not in the table and as the accessibility button
// title.
const QString openSettingsTitle = QStringLiteral("Open Settings");

struct MicText
{
    MicAuthorization status;
    const char *text;
    const char *button;
};

// Maps each microphone status to its status line and button title; granted has an empty title,
// which hides the button.
constexpr MicText micTexts[] = {
    {MicAuthorization::notDetermined, "Not yet requested", "Request Access"},
    {MicAuthorization::restricted, "Access restricted", "Open Settings"},
    {MicAuthorization::denied, "Access denied — open System Settings", "Open Settings"},
    {MicAuthorization::authorized, "Access granted", ""},
};

} // namespace

PermissionsSection::PermissionsSection(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_microphone(new PermissionCard(QStringLiteral("mic.fill"), QStringLiteral("System microphone"), this))
    , m_screenRecording(new PermissionCard(QStringLiteral("rectangle.on.rectangle"),
                                           QStringLiteral("Screen recording"), this))
    , m_accessibility(
          new PermissionCard(QStringLiteral("cursorarrow.click.2"), QStringLiteral("Paste at cursor"), this))
{
    QVBoxLayout *column = SettingsSection::itemColumn(this);
    column->addWidget(m_microphone);
    column->addWidget(m_screenRecording);
    column->addWidget(m_accessibility);

    // handleMicrophoneButton chooses between asking and opening settings from the status at click
    // time.
    connect(m_microphone, &PermissionCard::buttonClicked, this, &PermissionsSection::handleMicrophoneButton);
    connect(m_screenRecording, &PermissionCard::buttonClicked, this,
            &PermissionsSection::enableScreenRecording);
    connect(m_accessibility, &PermissionCard::buttonClicked, this, [this] {
        if (PermissionsManager *permissions = m_appState.permissionsManager())
            permissions->openAccessibilitySettings();
    });
    // The connection is made only if a manager exists now; without one the cards keep their
    // initial empty state.
    if (PermissionsManager *permissions = appState.permissionsManager())
        connect(permissions, &PermissionsManager::changed, this, &PermissionsSection::refresh);
    refresh();
}

void PermissionsSection::refresh()
{
    const PermissionsManager *permissions = m_appState.permissionsManager();
    if (!permissions)
        return;
    const MicAuthorization mic = permissions->micStatus();
    // Defaults for a status the table does not list.
    QString micText = QStringLiteral("Unknown");
    QString micButton = openSettingsTitle;
    for (const MicText &entry : micTexts) {
        if (entry.status == mic) {
            micText = QString::fromUtf8(entry.text);
            micButton = QString::fromUtf8(entry.button);
        }
    }
    const bool micGranted = mic == MicAuthorization::authorized;
    // An invalid ColorPair keeps the microphone tile neutral; the status is red for every state
    // but granted, notDetermined included.
    m_microphone->setState(ColorPair(), micText,
                           micGranted ? SettingsPalette::brandTeal : SettingsPalette::brandRed, micButton);

    const bool screen = permissions->screenCaptureGranted();
    // Screen recording and paste use the same colour for tile and status, and the subtitle colour
    // rather than red when missing.
    const ColorPair &screenColor = screen ? SettingsPalette::brandTeal : SettingsPalette::rowSubtitle;
    m_screenRecording->setState(screenColor,
                                screen ? QStringLiteral("Access granted — screenshots can be attached")
                                       : QStringLiteral("Not granted — screenshots need permission"),
                                screenColor, screen ? QString() : QStringLiteral("Enable"));

    const bool paste = permissions->accessibilityGranted();
    const ColorPair &pasteColor = paste ? SettingsPalette::brandTeal : SettingsPalette::rowSubtitle;
    m_accessibility->setState(
        pasteColor,
        paste ? QStringLiteral("Access granted — auto-paste enabled")
              : QStringLiteral("Not granted — text is still copied to clipboard"),
        pasteColor, paste || !permissions->canOpenAccessibilitySettings() ? QString() : openSettingsTitle);
}

void PermissionsSection::handleMicrophoneButton()
{
    const PermissionsManager *permissions = m_appState.permissionsManager();
    // Only an undetermined status asks for access; restricted, denied, an unlisted status or no
    // manager lead to the settings pane.
    if (permissions && permissions->micStatus() == MicAuthorization::notDetermined)
        requestMicrophoneAccess();
    else
        openMicrophoneSettings();
}

void PermissionsSection::requestMicrophoneAccess()
{
    // Through the manager, which publishes the answer: the card, the main window's banner and
    // the capture road then all see the same state.
    if (PermissionsManager *permissions = m_appState.permissionsManager())
        permissions->requestMic();
}

void PermissionsSection::openMicrophoneSettings()
{
    // Nothing happens when the platform has no permissions backend.
    if (PermissionsBackend *backend = m_appState.platform().permissions)
        backend->openPrivacySettings(PermissionsBackend::PrivacyPane::microphone);
}

void PermissionsSection::enableScreenRecording()
{
    PermissionsManager *permissions = m_appState.permissionsManager();
    if (!permissions)
        return;
    // The manager is refreshed right after asking, so it publishes the new grant state and this
    // section repaints through its changed signal.
    permissions->requestScreenCaptureAccess();
    permissions->refresh();
}
