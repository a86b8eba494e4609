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
};
