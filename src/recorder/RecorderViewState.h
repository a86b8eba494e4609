#pragma once

#include "model/CaptureContext.h"
#include "model/CustomCategory.h"
#include "model/DetectedContext.h"
#include "model/PillPositionMode.h"
#include "model/RecordingState.h"
#include "model/WorkflowCapsule.h"
#include "services/capture/ScreenshotMode.h"

#include <QList>
#include <QString>

#include <optional>

// What the recorder's views show: the coordinator's published state and the few settings the
// views read, as one plain value.
struct RecorderViewState
{
    RecordingState recordingState = RecordingState::idle();
    bool quickDictationActive = false;
    float audioLevel = 0;
    QString processingMessage;
    CaptureContext capturedContext = CaptureContext::general;
    DetectedContext detectedContext;
    bool hasPendingScreenshot = false;
    qint64 pendingScreenshotCount = 0;
    std::optional<WorkflowCapsule> activeWorkflowCapsule;
    std::optional<WorkflowKind> selectedWorkflowKind;
    bool screenCaptureGranted = false;
    // A pick of a window or a region that waits for the user's click or drag.
    std::optional<ScreenshotMode> screenshotPick;
    // Whether Escape gives that pick up (another program may hold the key).
    bool screenshotPickEscapes = true;
    // The key that pastes where the text went ("Ctrl+V", "Shift+Insert" in xterm...).
    QString pasteKeyName = QStringLiteral("Ctrl+V");
    // Settings.
    bool autoPaste = false;
    QList<CustomCategory> customCategories;
    PillPositionMode pillPositionMode = PillPositionMode::free;
    double errorDisplayDuration = 4.0;

    bool operator==(const RecorderViewState &) const = default;
};
