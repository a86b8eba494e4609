/*
 * Builds ready-made notes, categories, workflow capsules and recorder view states for the recorder
 * tests. Each helper starts from a default-constructed value and sets only the fields a test
 * relies on. The state builders can be chained, since withContext takes a state by value and
 * returns the changed copy. Ids and times come fresh from each call, so notes built by separate
 * calls carry different ids.
 */
#pragma once

#include "recorder/RecorderViewState.h"

#include "model/Note.h"

#include <QDateTime>
#include <QUuid>

// States of a capture as the recorder sees them.
namespace fixtures {

// The category defaults to idea, and the raw and clean transcripts differ only by the final full
// stop.
inline Note savedNote(NoteCategory category = NoteCategory::idea)
{
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTime();
    note.durationSeconds = 12;
    note.transcriptRaw = QStringLiteral("Call the printer about the proofs");
    note.transcriptClean = QStringLiteral("Call the printer about the proofs.");
    note.category = category;
    return note;
}

// The colour is fixed; only the name and symbol come from the caller.
inline CustomCategory customCategory(const QString &name, const QString &symbol)
{
    CustomCategory category;
    category.id = QUuid::createUuid();
    category.name = name;
    category.sfSymbol = symbol;
    category.colorHex = QStringLiteral("7a3cc4");
    return category;
}

// Without a brief, generatedBrief is left as the default-constructed value.
inline WorkflowCapsule capsule(bool withBrief)
{
    WorkflowCapsule result;
    result.id = QUuid::createUuid();
    result.createdAt = QDateTime::currentDateTime();
    result.spokenIntent = QStringLiteral("Call the printer");
    if (withBrief)
        result.generatedBrief = QStringLiteral("# Brief");
    return result;
}

// The start lies 83 seconds before now, so the elapsed time reads one minute 23 seconds when the
// test looks; the level and the granted screen capture give the pill something to draw.
inline RecorderViewState recording(bool quick = false)
{
    RecorderViewState state;
    state.recordingState = RecordingState::recording(QDateTime::currentDateTime().addSecs(-83));
    state.quickDictationActive = quick;
    state.audioLevel = 0.6f;
    state.screenCaptureGranted = true;
    return state;
}

// Writes the context into both capturedContext and detectedContext so the two agree.
inline RecorderViewState withContext(RecorderViewState state, CaptureContext context, const QString &appName)
{
    state.capturedContext = context;
    state.detectedContext.captureContext = context;
    state.detectedContext.appName = appName;
    return state;
}

// Only the kind and the processing message are set.
inline RecorderViewState processing()
{
    RecorderViewState state;
    state.recordingState = RecordingState::processing();
    state.processingMessage = QStringLiteral("Transcribing\u2026");
    return state;
}

// The default note is built anew on each call, so each saved state holds a note with its own id.
inline RecorderViewState saved(const Note &note = savedNote(), bool autoPaste = true)
{
    RecorderViewState state;
    state.recordingState = RecordingState::saved(note);
    state.autoPaste = autoPaste;
    return state;
}

// The message is passed through as the failure text.
inline RecorderViewState failed(const QString &message)
{
    RecorderViewState state;
    state.recordingState = RecordingState::transcriptionFailed(message);
    return state;
}

// Everything but the recording state keeps its default.
inline RecorderViewState permissionDenied()
{
    RecorderViewState state;
    state.recordingState = RecordingState::permissionDenied();
    return state;
}

} // namespace fixtures
