/*
 * Turns AppState and the user profile into one RecorderViewState snapshot for the recorder view
 * and passes the view's actions back to AppState. Every relevant signal leads to refresh, which
 * rebuilds the whole snapshot and emits changed only when it differs from the stored one.
 * Recording-state and pill-position changes emit their own signal after the refresh, so listeners
 * read the new snapshot.
 */
#include "recorder/AppStateRecorderModel.h"

#include "app/AppState.h"
#include "model/UserProfile.h"
#include "platform/Clipboard.h"
#include "services/capture/PermissionsManager.h"

AppStateRecorderModel::AppStateRecorderModel(AppState &appState, QObject *parent)
    : RecorderModel(parent)
    , m_appState(appState)
{
    // m_state is filled before any connection, so the view reads current values even before a
    // signal fires.
    refresh();
    connect(&appState, &AppState::changed, this, &AppStateRecorderModel::refresh);
    // The refresh runs before recordingStateChanged is emitted, so a handler that reads the state
    // sees the new values.
    connect(&appState, &AppState::recordingStateChanged, this, [this] {
        refresh();
        Q_EMIT recordingStateChanged();
    });
    UserProfile &profile = appState.profile();
    // These profile settings need only a refresh; pill position also has a signal of its own
    // below.
    for (auto signal : {&UserProfile::autoPasteChanged, &UserProfile::customCategoriesChanged,
                        &UserProfile::errorDisplayDurationChanged})
        connect(&profile, signal, this, &AppStateRecorderModel::refresh);
    connect(&profile, &UserProfile::pillPositionModeChanged, this, [this] {
        refresh();
        Q_EMIT pillPositionModeChanged();
    });
    // Without a permissions manager, screenCaptureGranted keeps its RecorderViewState default and
    // permission changes never reach this model.
    if (PermissionsManager *permissions = appState.permissionsManager())
        connect(permissions, &PermissionsManager::changed, this, &AppStateRecorderModel::refresh);
}

void AppStateRecorderModel::refresh()
{
    RecorderViewState state;
    state.recordingState = m_appState.recordingState();
    state.quickDictationActive = m_appState.quickDictationActive();
    state.audioLevel = m_appState.audioLevel();
    state.processingMessage = m_appState.processingMessage();
    state.capturedContext = m_appState.capturedContext();
    state.detectedContext = m_appState.detectedContext();
    state.hasPendingScreenshot = m_appState.hasPendingScreenshot();
    state.pendingScreenshotCount = m_appState.pendingScreenshotCount();
    state.activeWorkflowCapsule = m_appState.activeWorkflowCapsule();
    state.selectedWorkflowKind = m_appState.selectedWorkflowKind();
    state.pasteKeyName = m_appState.pasteKeyName();
    state.screenshotPick = m_appState.screenshotPick();
    state.screenshotPickEscapes = m_appState.screenshotPickEscapes();
    if (PermissionsManager *permissions = m_appState.permissionsManager())
        state.screenCaptureGranted = permissions->screenCaptureGranted();
    const UserProfile &profile = m_appState.profile();
    state.autoPaste = profile.autoPaste();
    state.customCategories = profile.customCategories();
    state.pillPositionMode = profile.pillPositionMode();
    state.errorDisplayDuration = profile.errorDisplayDuration();
    // Comparing the whole snapshot collapses signals that change nothing: if AppState::changed
    // fires twice with one change, changed is emitted only for the first.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void AppStateRecorderModel::cancelRecording()
{
    m_appState.cancelRecording();
}

void AppStateRecorderModel::showMainWindow()
{
    m_appState.showMainWindow();
}

void AppStateRecorderModel::clearBlockingState()
{
    m_appState.clearBlockingState();
}

void AppStateRecorderModel::holdSavedDismiss()
{
    // The view's hold maps to AppState's cancel of the pending dismissal; holdSavedDismissForGood
    // is the lasting form.
    m_appState.cancelSavedDismiss();
}

void AppStateRecorderModel::holdSavedDismissForGood()
{
    m_appState.holdSavedDismissForGood();
}

void AppStateRecorderModel::scheduleSavedDismiss()
{
    m_appState.scheduleSavedDismiss();
}

void AppStateRecorderModel::deleteSavedNote()
{
    // Runs on; the coordinator applies its outcome when the store is done.
    m_appState.deleteSavedNote();
}

void AppStateRecorderModel::changeSavedNoteCategory(const AnyCategory &category)
{
    m_appState.changeSavedNoteCategory(category);
}

void AppStateRecorderModel::captureScreenshot(ScreenshotMode mode)
{
    m_appState.captureScreenshot(mode);
}

void AppStateRecorderModel::selectWorkflowKind(WorkflowKind kind)
{
    m_appState.selectWorkflowKind(kind);
}

void AppStateRecorderModel::copyWorkflowBrief()
{
    m_appState.copyWorkflowBrief();
}

void AppStateRecorderModel::copyText(const QString &text)
{
    // When the platform has no clipboard, the text is dropped.
    if (Clipboard *clipboard = m_appState.platform().clipboard)
        clipboard->setText(text);
}

bool AppStateRecorderModel::checkScreenCaptureAccess()
{
    PermissionsManager *permissions = m_appState.permissionsManager();
    if (!permissions)
        return false;
    // The manager is refreshed before screenCaptureGranted is read, so the answer follows that
    // refresh.
    permissions->refresh();
    return permissions->screenCaptureGranted();
}

void AppStateRecorderModel::requestScreenCaptureAccess()
{
    if (PermissionsManager *permissions = m_appState.permissionsManager()) {
        permissions->requestScreenCaptureAccess();
        // The refresh follows the request so that a grant it produced is picked up.
        permissions->refresh();
    }
}
