#pragma once

#include "recorder/RecorderModel.h"

#include <QStringList>

#include <utility>

// A recorder model whose state the test sets and whose operations are written down in the
// order they were called. Leaving a blocking state and undo change the state as the
// coordinator does, so the controller's reactions can be followed.
class ScriptedRecorderModel : public RecorderModel
{
    Q_OBJECT

public:
    const RecorderViewState &viewState() const override { return m_state; }

    // Replaces the state and announces it as the coordinator would.
    void set(const RecorderViewState &state)
    {
        const bool modeChanged = state.pillPositionMode != m_state.pillPositionMode;
        m_state = state;
        Q_EMIT changed();
        Q_EMIT recordingStateChanged();
        if (modeChanged)
            Q_EMIT pillPositionModeChanged();
    }
    void setRecordingState(const RecordingState &recordingState)
    {
        RecorderViewState state = m_state;
        state.recordingState = recordingState;
        set(state);
    }
    RecorderViewState &edit() { return m_state; }

    void cancelRecording() override { m_calls << QStringLiteral("cancelRecording"); }
    void showMainWindow() override
    {
        m_calls << QStringLiteral("showMainWindow");
        clearBlockingState();
    }
    void clearBlockingState() override
    {
        m_calls << QStringLiteral("clearBlockingState");
        if (m_state.recordingState.is(RecordingState::Kind::permissionDenied) ||
            m_state.recordingState.is(RecordingState::Kind::transcriptionFailed))
            setRecordingState(RecordingState::idle());
    }
    void holdSavedDismiss() override { m_calls << QStringLiteral("hold"); }
    void holdSavedDismissForGood() override { m_calls << QStringLiteral("hold for good"); }
    void scheduleSavedDismiss() override { m_calls << QStringLiteral("restart"); }
    void deleteSavedNote() override { m_calls << QStringLiteral("deleteSavedNote"); }
    void changeSavedNoteCategory(const AnyCategory &category) override
    {
        m_calls << QStringLiteral("changeCategory ") + category.displayName();
    }
    void captureScreenshot(ScreenshotMode mode) override
    {
        m_calls << QStringLiteral("capture ") + rawValue(mode);
    }
    void selectWorkflowKind(WorkflowKind kind) override
    {
        m_calls << QStringLiteral("selectWorkflowKind ") + rawValue(kind);
    }
    void copyWorkflowBrief() override { m_calls << QStringLiteral("copyWorkflowBrief"); }
    void copyText(const QString &text) override { m_calls << QStringLiteral("copyText ") + text; }
    bool checkScreenCaptureAccess() override
    {
        m_calls << QStringLiteral("checkAccess");
        return m_state.screenCaptureGranted;
    }
    void requestScreenCaptureAccess() override { m_calls << QStringLiteral("requestAccess"); }

    // Records something the test itself did, to see the order against the model's calls.
    void mark(const QString &what) { m_calls << what; }
    QStringList takeCalls() { return std::exchange(m_calls, {}); }

private:
    RecorderViewState m_state;
    QStringList m_calls;
};
