#pragma once

#include "model/RecordingState.h"

#include <QCoroTask>

// What the keyboard triggers need of the capture coordinator.
class RecordingControl
{
public:
    virtual ~RecordingControl() = default;

    virtual RecordingState recordingState() const = 0;
    // Starts from idle, failed or permission-denied; does nothing in the other states.
    virtual QCoro::Task<> startRecording(bool quickDictation) = 0;
    virtual void stopRecording() = 0;
    // Acts only while recording.
    virtual void cancelRecording() = 0;
    // Ends a saved state that nothing but the user would end (its dismissal held for good),
    // as its dismissal would; true when it ended one.
    virtual bool endSavedStateHeldForGood() = 0;
    // A screenshot pick (a window to click, a region to draw) waits for the user.
    virtual bool screenshotPickWaiting() const = 0;
    // Gives up every waiting screenshot pick, as Escape in it would.
    virtual void endScreenshotPick() = 0;
};
