#pragma once

#include "recorder/RecorderModel.h"

class AppState;

// The recorder's model on the application's coordinator: its published state and the settings
// the recorder reads, gathered into one value on every change, and its operations.
class AppStateRecorderModel : public RecorderModel
{
    Q_OBJECT

public:
    explicit AppStateRecorderModel(AppState &appState, QObject *parent = nullptr);

    const RecorderViewState &viewState() const override { return m_state; }

    void cancelRecording() override;
    void showMainWindow() override;
    void clearBlockingState() override;
    void holdSavedDismiss() override;
    void holdSavedDismissForGood() override;
    void scheduleSavedDismiss() override;
    void deleteSavedNote() override;
    void changeSavedNoteCategory(const AnyCategory &category) override;
    void captureScreenshot(ScreenshotMode mode) override;
    void selectWorkflowKind(WorkflowKind kind) override;
    void copyWorkflowBrief() override;
    void copyText(const QString &text) override;
    bool checkScreenCaptureAccess() override;
    void requestScreenCaptureAccess() override;

private:
    void refresh();

    AppState &m_appState;
    RecorderViewState m_state;
};
