#pragma once

#include "services/desktop/RecordingControl.h"

#include <QStringList>

// The coordinator's state machine as far as the keyboard sees it: start records, stop and
// cancel return to idle. Every call is logged ("start", "start quick", "stop", "cancel").
class FakeRecordingControl : public RecordingControl
{
public:
    RecordingState recordingState() const override { return state; }
    QCoro::Task<> startRecording(bool quickDictation) override
    {
        calls << (quickDictation ? QStringLiteral("start quick") : QStringLiteral("start"));
        if (state.is(RecordingState::Kind::idle) || state.is(RecordingState::Kind::transcriptionFailed) ||
            state.is(RecordingState::Kind::permissionDenied))
            state = RecordingState::recording(QDateTime::currentDateTime());
        co_return;
    }
    void stopRecording() override
    {
        calls << QStringLiteral("stop");
        state = RecordingState::idle();
    }
    void cancelRecording() override
    {
        calls << QStringLiteral("cancel");
        if (state.is(RecordingState::Kind::recording))
            state = RecordingState::idle();
    }
    bool endSavedStateHeldForGood() override
    {
        if (!savedHeldForGood || !state.is(RecordingState::Kind::saved))
            return false;
        calls << QStringLiteral("end saved");
        state = RecordingState::idle();
        return true;
    }
    bool screenshotPickWaiting() const override { return pickWaiting; }
    void endScreenshotPick() override
    {
        calls << QStringLiteral("end pick");
        pickWaiting = false;
    }

    RecordingState state = RecordingState::idle();
    // The saved state's dismissal is held with nothing on screen to end it.
    bool savedHeldForGood = false;
    bool pickWaiting = false;
    QStringList calls;
};
