#pragma once

#include "recorder/RecorderViewState.h"

#include "model/AnyCategory.h"
#include "services/capture/ScreenshotMode.h"

#include <QObject>

// What the floating recorder reads and calls: the coordinator's state as one value, and its
// operations. The application binds it to AppState; tests drive it directly.
class RecorderModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const RecorderViewState &viewState() const = 0;

    virtual void cancelRecording() = 0;
    virtual void showMainWindow() = 0;
    // Leaves a failed or permission-denied state.
    virtual void clearBlockingState() = 0;
    // Holding stops the saved state from timing out; scheduling starts the full wait anew.
    virtual void holdSavedDismiss() = 0;
    // A hold that nothing on screen will end (a workflow kind was picked, no picker is open):
    // the saved state waits for the user, and the shortcuts may end it.
    virtual void holdSavedDismissForGood() = 0;
    virtual void scheduleSavedDismiss() = 0;
    virtual void deleteSavedNote() = 0;
    virtual void changeSavedNoteCategory(const AnyCategory &category) = 0;
    virtual void captureScreenshot(ScreenshotMode mode) = 0;
    virtual void selectWorkflowKind(WorkflowKind kind) = 0;
    virtual void copyWorkflowBrief() = 0;
    // Puts plain text on the clipboard.
    virtual void copyText(const QString &text) = 0;
    // Whether screen capture is allowed right now (asked afresh, not the published value).
    virtual bool checkScreenCaptureAccess() = 0;
    // Asks the desktop for screen-capture access, then reads the permissions again.
    virtual void requestScreenCaptureAccess() = 0;

Q_SIGNALS:
    // Any field of viewState() changed.
    void changed();
    // The recording state was assigned (also to an equal value).
    void recordingStateChanged();
    void pillPositionModeChanged();
};
