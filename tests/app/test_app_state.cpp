/*
 * Exercises AppState end to end against the fixture's fakes: recording, quick dictation,
 * screenshots, saved-note editing, combining notes and the clean-up at start. Each result is
 * checked through the published state, the note store and the database file. Time moves only
 * through the fixture's scheduler, and waitUntil spins the event loop until worker results arrive.
 * The AppStateTest helpers open the SQLite file on a connection of their own to add failing
 * triggers, block the database worker with a semaphore, or read the ids a later start would find.
 * Parameterised suites tabulate the paths of a capture that ends without a note, of note length,
 * of a combine's end and of writes made from stale copies.
 */
#include "AppStateFixture.h"
#include "DatabaseFile.h"

#include "model/AppPaths.h"
#include "model/StoredForms.h"
#include "services/capture/ScreenshotService.h"
#include "services/text/Cleaner.h"
#include "storage/Database.h"
#include "TestPrinters.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Kind = RecordingState::Kind;

namespace {

QString audioPathOf(const Note &note)
{
    // A note without audio gives an empty path, so QFile::exists on the result is false.
    return note.audioURL ? note.audioURL->toLocalFile() : QString();
}

QImage picture(QColor color)
{
    // Tests read pixel (0,0) back from stored files to tell which capture wrote them, so the
    // colour fills the whole image.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class AppStateTest : public AppStateFixture
{
protected:
    // Runs SQL on the database file through a connection of the test's own, e.g. a trigger
    // that makes the store's writes fail the way a full disk would.
    void execute(const char *sql)
    {
        // SQLite keeps triggers in the database schema, so a trigger created on this connection
        // also fires for the store's own connection.
        SQLite::Database db = openDatabaseFile(dir.filePath(QStringLiteral("vellicot.sqlite")));
        db.exec(sql);
    }

    // Holds the database worker until the returned gate is released, so store writes stay
    // in flight.
    std::shared_ptr<QSemaphore> holdDatabase()
    {
        auto gate = std::make_shared<QSemaphore>();
        // The read task blocks the worker thread on a semaphore that has no resources, and every
        // later store operation queues behind it. The lambda owns a share of the gate, so it
        // outlives this scope. The caller must release the gate, or the worker stays blocked.
        auto holding = app->noteStore()->database()->read([gate](SQLite::Database &) { gate->acquire(); });
        Q_UNUSED(holding);
        return gate;
    }

    // The ids of the notes in the database file, as the next start would find them, sorted.
    QStringList storedNoteIDs()
    {
        SQLite::Database db = openDatabaseFile(dir.filePath(QStringLiteral("vellicot.sqlite")));
        // ORDER BY id makes the list comparable with sorted lists built from
        // StoredForms::uuidText.
        SQLite::Statement query(db, "SELECT id FROM note ORDER BY id");
        QStringList ids;
        while (query.executeStep())
            ids.append(QString::fromStdString(query.getColumn(0).getString()));
        return ids;
    }

    void captureNote()
    {
        record();
        stopAndProcess();
        // In a void helper a failed assertion returns only from here, and the calling test keeps
        // running.
        ASSERT_TRUE(app->recordingState().is(Kind::saved));
    }
};

TEST_F(AppStateTest, StartsIdleWithItsInitialPublishedState)
{
    AppState &state = make();
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    EXPECT_EQ(state.processingMessage(), QStringLiteral("Transcribing\u2026"));
    EXPECT_EQ(state.pendingScreenshotCount(), 0);
    EXPECT_FALSE(state.hasPendingScreenshot());
    EXPECT_FALSE(state.lastCaptureLong());
    EXPECT_FALSE(state.activeTemplate());
    EXPECT_FALSE(state.activeWorkflowCapsule());
    EXPECT_FALSE(state.selectedWorkflowKind());
    EXPECT_EQ(state.detectedContext(), DetectedContext{});
    // Repeated calls hand back the same manager object.
    EXPECT_EQ(state.hotkeyManager(), state.hotkeyManager());
    EXPECT_EQ(grabber.grabbed.size(), 2); // both shortcuts, before anyone asked for the manager

    // The second instance gets its own feedback id, so ids are per instance and not a shared
    // constant.
    AppState second(platform());
    EXPECT_NE(second.screenshotFeedbackID(), state.screenshotFeedbackID());
}

TEST_F(AppStateTest, RelaysNoteStoreChangesOnALaterTurn)
{
    AppState &state = make();
    QSignalSpy changed(&state, &AppState::changed);
    // The relay reaches state's changed signal only after a later turn of the event loop, which is
    // why the count is still zero right after the emit.
    Q_EMIT state.noteStore()->notesChanged();
    EXPECT_EQ(changed.count(), 0);
    ASSERT_TRUE(waitUntil([&]() { return changed.count() == 1; }));
}

TEST_F(AppStateTest, CaptureIsStoredWithItsAudioTranscriptAndContext)
{
    AppState &state = make();
    profile->setAutoPaste(true);
    record();
    // Tink plays at the start of recording; Pop is added once the note is saved.
    EXPECT_EQ(sounds.played, QStringList{QStringLiteral("Tink")});
    stopAndProcess();

    ASSERT_TRUE(state.recordingState().is(Kind::saved));
    const Note note = savedNote();
    ASSERT_EQ(state.noteStore()->notes().size(), 1);
    EXPECT_EQ(state.noteStore()->notes().first(), note);
    EXPECT_TRUE(QFile::exists(audioPathOf(note)));
    EXPECT_EQ(note.transcriptRaw, QStringLiteral("I need to call the dentist tomorrow."));
    EXPECT_EQ(note.category, NoteCategory::task);
    EXPECT_EQ(note.categorySource, CategorySource::aiAuto);
    EXPECT_TRUE(note.templateId);
    EXPECT_EQ(state.detectedContext().bundleID, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(state.detectedContext().windowTitle, QStringLiteral("notes.txt"));
    ASSERT_TRUE(state.activeWorkflowCapsule());
    EXPECT_EQ(state.activeWorkflowCapsule()->detectedAppName, QStringLiteral("Text Editor"));
    EXPECT_EQ(sounds.played, (QStringList{QStringLiteral("Tink"), QStringLiteral("Pop")}));
    // Auto-paste goes back to the application that was in front.
    ASSERT_TRUE(waitUntil([&]() { return !keystrokes.sent.isEmpty(); }));
    // The clean transcript, not the raw one, is what goes to the clipboard for pasting.
    EXPECT_EQ(clipboard.text(), note.transcriptClean);
}

TEST_F(AppStateTest, QuickDictationPastesAndStoresNothing)
{
    AppState &state = make();
    profile->setAutoPaste(false);
    // The argument true starts quick dictation, which pastes its text and does not produce a note.
    record(true);
    EXPECT_TRUE(state.quickDictationActive());
    screenCapture.image = picture(Qt::red);
    auto shot = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return state.pendingScreenshotCount() == 1; }));
    stopAndProcess();

    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    EXPECT_FALSE(state.quickDictationActive());
    ASSERT_TRUE(waitUntil([&]() { return keystrokes.sent.size() == 1; }));
    EXPECT_TRUE(state.noteStore()->notes().isEmpty());
    // The audio file handed to the engine is deleted once the text has been pasted.
    EXPECT_FALSE(QFile::exists(engine->transcribedPaths().value(0)));
    // Its screenshot does not wait for the next capture's note.
    EXPECT_EQ(state.pendingScreenshotCount(), 0);
}

// The recorder names the key that pastes where the text went, and says so when nothing could
// be pasted: the dictation then waits on the clipboard.
TEST_F(AppStateTest, QuickDictationIntoXtermAndAPasteThatCannotBeDone)
{
    // An xterm is in front, which changes the paste key the recorder uses.
    frontmost.frontmost = RunningApplication{7, 77, QStringLiteral("xterm"), QStringLiteral("XTerm")};
    AppState &state = make();
    // Before any dictation the paste key is reported as Ctrl+V.
    EXPECT_EQ(state.pasteKeyName(), QStringLiteral("Ctrl+V"));
    record(true);
    stopAndProcess();
    ASSERT_TRUE(waitUntil([&]() { return keystrokes.sent.size() == 1; }));
    EXPECT_EQ(keystrokes.sent.first(), KeystrokeSender::PasteShortcut::ShiftInsert);
    // The primary selection gets the same text, since Shift+Insert pastes from it.
    EXPECT_EQ(clipboard.selection, clipboard.text());
    EXPECT_EQ(state.pasteKeyName(), QStringLiteral("Shift+Insert"));
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    const std::optional<QString> dictated = clipboard.text();
    ASSERT_TRUE(dictated);

    keystrokes.available = false;
    // The clipboard is cleared first, so matching text afterwards shows that this second dictation
    // put it there.
    clipboard.clear();
    record(true);
    stopAndProcess();
    // With no way to send keystrokes the recording ends as failed rather than idle, and the text
    // stays on the clipboard.
    ASSERT_TRUE(waitUntil([&]() { return state.recordingState().is(Kind::transcriptionFailed); }));
    EXPECT_EQ(state.recordingState().message(), QStringLiteral("Copied, not pasted"));
    EXPECT_EQ(clipboard.text(), dictated);
    EXPECT_EQ(state.lastErrorMessage(), QStringLiteral("Could not paste: the text is on the clipboard."));
}

struct EndWithoutNoteCase
{
    // Printed as the case's name in test names and failure output.
    const char *name;
    // The fake engine's output; noise markers alone count as an empty dictation.
    QStringList transcript;
    // When set, the engine fails to load with this message.
    std::optional<QString> loadError;
    // The recording state expected once processing finishes.
    Kind endState;
    // Whether the recording's audio file should still exist at the end.
    bool audioKept;
};

std::ostream &operator<<(std::ostream &out, const EndWithoutNoteCase &c)
{
    return out << c.name;
}

class CaptureEndsWithoutNote : public AppStateTest, public ::testing::WithParamInterface<EndWithoutNoteCase>
{
};

TEST_P(CaptureEndsWithoutNote, DropsWaitingScreenshotsAndHandlesTheAudio)
{
    const EndWithoutNoteCase &c = GetParam();
    engine->windowTexts = c.transcript;
    engine->loadError = c.loadError;
    AppState &state = make();
    record();
    auto shot = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return state.pendingScreenshotCount() == 1; }));
    // The path is read while recording, before stopAndProcess, because the test needs the file
    // this capture wrote.
    const QString audioFile = state.audioCapture()->currentFileURL().toLocalFile();
    stopAndProcess();

    EXPECT_TRUE(state.recordingState().is(c.endState));
    EXPECT_EQ(QFile::exists(audioFile), c.audioKept);
    EXPECT_TRUE(state.noteStore()->notes().isEmpty());
    // Whichever way the capture ends, a pending screenshot is dropped rather than held for the
    // next note.
    EXPECT_EQ(state.pendingScreenshotCount(), 0);
    if (c.loadError) {
        EXPECT_EQ(state.recordingState().message(), *c.loadError);
        // The load error reaches the user with a fixed prefix, while the recording state shows the
        // bare message.
        EXPECT_EQ(state.lastErrorMessage(), QStringLiteral("Could not process recording: ") + *c.loadError);
    } else {
        EXPECT_FALSE(state.lastErrorMessage());
    }
}

// The name generator below turns each case's name into the test name, e.g.
// Paths/CaptureEndsWithoutNote.onlyNoiseMarkers/...
INSTANTIATE_TEST_SUITE_P(Paths, CaptureEndsWithoutNote,
                         ::testing::Values(EndWithoutNoteCase{"onlyNoiseMarkers",
                                                              {QStringLiteral("[BLANK_AUDIO]")},
                                                              std::nullopt,
                                                              Kind::idle,
                                                              false},
                                           EndWithoutNoteCase{"modelFailsToLoad",
                                                              {QStringLiteral("words")},
                                                              QStringLiteral("The model file is damaged."),
                                                              Kind::transcriptionFailed,
                                                              true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A note lasts as long as the audio its file holds, however few of the recorder's ticks a
// busy event loop ran meanwhile, in whatever format the microphone delivers.
struct AudioLengthCase
{
    const char *name;
    int sampleRate;
    int channels;
    QAudioFormat::SampleFormat sampleFormat;
    // Seconds of audio pushed while the event loop still runs.
    int secondsBeforeStall;
    // How long the main thread sleeps, so no timer and no audio tick runs meanwhile.
    std::chrono::milliseconds stall;
    // Delivered at once when the event loop runs again, as the device's backlog is.
    int secondsAfterStall;
    // When true, the microphone fails after all the audio has arrived, and the note must still be
    // saved with that audio.
    bool microphoneGivesOut;
};

std::ostream &operator<<(std::ostream &out, const AudioLengthCase &c)
{
    return out << c.name;
}

class NoteLength : public AppStateTest, public ::testing::WithParamInterface<AudioLengthCase>
{
};

TEST_P(NoteLength, IsTheLengthOfItsAudio)
{
    const AudioLengthCase &c = GetParam();
    audio.setFormat(FakeAudioInput::makeFormat(c.sampleRate, c.channels, c.sampleFormat));
    // Interleaved samples per second: 48000 Hz stereo gives 96000, so two seconds push 192000
    // floats.
    const qsizetype samplesPerSecond = qsizetype(c.sampleRate) * c.channels;
    AppState &state = make();
    // The task is held in a variable so that the start keeps running after this line.
    auto starting = state.startRecording(false);
    ASSERT_TRUE(waitUntil([&]() { return state.recordingState().is(Kind::recording); }));
    audio.pushSamples(QList<float>(samplesPerSecond * c.secondsBeforeStall, 0.25f));
    // The main thread is held, as a busy machine holds it: no timer runs meanwhile.
    std::this_thread::sleep_for(c.stall);
    if (c.secondsAfterStall > 0)
        audio.pushSamples(QList<float>(samplesPerSecond * c.secondsAfterStall, 0.25f));
    if (c.microphoneGivesOut)
        audio.fail(QStringLiteral("The microphone was unplugged."));
    stopAndProcess();

    ASSERT_TRUE(state.recordingState().is(Kind::saved));
    // Expected length is the audio pushed, not wall time: eventLoopHeldWhileRecording pushes 1 + 3
    // = 4 seconds despite its 2.5 second stall.
    const qint64 audioSeconds = c.secondsBeforeStall + c.secondsAfterStall;
    EXPECT_EQ(savedNote().durationSeconds, audioSeconds);
    ASSERT_EQ(state.noteStore()->notes().size(), 1);
    EXPECT_EQ(state.noteStore()->notes().first().durationSeconds, audioSeconds);
}

// Covers several rates, channel counts and sample formats, with and without a stall, plus a
// microphone failure after one.
INSTANTIATE_TEST_SUITE_P(
    Recordings, NoteLength,
    ::testing::Values(
        AudioLengthCase{"stoppedAsTheAudioArrives", 16000, 1, QAudioFormat::Int16, 3, 0ms, 0, false},
        AudioLengthCase{"eventLoopHeldWhileRecording", 16000, 1, QAudioFormat::Int16, 1, 2500ms, 3, false},
        AudioLengthCase{"microphoneGivesOutAfterAStall", 16000, 1, QAudioFormat::Int16, 1, 1500ms, 1, true},
        AudioLengthCase{"stereoAt48kHz", 48000, 2, QAudioFormat::Float, 2, 0ms, 0, false},
        AudioLengthCase{"monoAt44point1kHzHeldWhileRecording", 44100, 1, QAudioFormat::Int16, 1, 1500ms, 2,
                        false},
        AudioLengthCase{"stereoAt16kHz", 16000, 2, QAudioFormat::Int16, 3, 0ms, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The desktop entries and the users' title patterns may be slow to read or to run: the start
// asks only the display and leaves both to workers, whose answers arrive later. The template
// waits for the entry, which may give the id a template names.
TEST_F(AppStateTest, StartLeavesTheEntryNameAndTheTemplateChoiceToWorkers)
{
    AppState &state = make();
    frontmost.entryNames.insert(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor Deluxe"));
    // The gate holds the fake's desktop-entry name lookup on its worker until released.
    frontmost.nameGate = std::make_shared<QSemaphore>();
    // Releasing again on exit keeps a failed assertion from leaving the worker blocked; an extra
    // permit after the normal release does no harm.
    const auto releaseName = qScopeGuard([this] { frontmost.nameGate->release(); });

    auto starting = state.startRecording(false);
    EXPECT_FALSE(state.activeTemplate()) << "chosen on the main thread";
    ASSERT_TRUE(waitUntil([&] { return state.recordingState().is(Kind::recording); }));
    // Until the entry is read, the context carries the name the display reported.
    EXPECT_EQ(state.detectedContext().appName, QStringLiteral("Text Editor"));
    EXPECT_FALSE(state.activeTemplate()) << "chosen before the entry was read";

    frontmost.nameGate->release();
    // The template is chosen only once the entry name has arrived.
    ASSERT_TRUE(waitUntil([&] { return state.activeTemplate().has_value(); }));
    EXPECT_EQ(state.detectedContext().appName, QStringLiteral("Text Editor Deluxe"));
    EXPECT_TRUE(state.recordingState().is(Kind::recording));
    audio.pushSamples(QList<float>(16000, 0.25f));
    stopAndProcess();
    ASSERT_TRUE(state.recordingState().is(Kind::saved));
    // The workflow capsule takes the name from the desktop entry, not the display's.
    EXPECT_EQ(state.activeWorkflowCapsule()->detectedAppName, QStringLiteral("Text Editor Deluxe"));
}

TEST_F(AppStateTest, StartIsRefusedWhileANoteIsShown)
{
    AppState &state = make();
    captureNote();
    // Scheduled here so the test can show that the refused start leaves the warmup in place.
    state.scheduleTranscriberWarmup();
    sounds.played.clear();
    auto starting = state.startRecording(false);
    EXPECT_TRUE(state.recordingState().is(Kind::saved));
    // A refused start plays no sound.
    EXPECT_TRUE(sounds.played.isEmpty());
    EXPECT_TRUE(state.hasTranscriberWarmup());
}

TEST_F(AppStateTest, MicrophonePermissionOutcomes)
{
    AppState &state = make();
    permissions.micStatus = MicAuthorization::denied;
    // Denied permission fails at once and opens the microphone privacy pane.
    auto denied = state.startRecording(false);
    EXPECT_TRUE(state.recordingState().is(Kind::permissionDenied));
    EXPECT_EQ(state.lastErrorMessage(), QStringLiteral("Microphone permission is required to record."));
    EXPECT_EQ(permissions.openedPanes, QList{PermissionsBackend::PrivacyPane::microphone});

    permissions.micStatus = MicAuthorization::notDetermined;
    permissions.grantMicOnRequest = false;
    auto refused = state.startRecording(false);
    // Not yet decided: the request is made on a later turn, and refusing it leaves no error
    // message and opens no further pane.
    ASSERT_TRUE(waitUntil([&]() { return permissions.micRequests == 1; }));
    EXPECT_TRUE(state.recordingState().is(Kind::permissionDenied));
    EXPECT_FALSE(state.lastErrorMessage());
    EXPECT_EQ(permissions.openedPanes.size(), 1);
}

TEST_F(AppStateTest, AudioStartFailureEntersTheFailedState)
{
    AppState &state = make();
    audio.setStartError(QStringLiteral("No microphone is connected."));
    auto starting = state.startRecording(false);
    ASSERT_TRUE(state.recordingState().is(Kind::transcriptionFailed));
    // The start error sits in the recording state's message, not in lastErrorMessage.
    EXPECT_TRUE(state.recordingState().message().startsWith(QStringLiteral("Could not start audio: ")));
    EXPECT_FALSE(state.lastErrorMessage());
    // clearBlockingState is what returns a failed start to idle.
    state.clearBlockingState();
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
}

TEST_F(AppStateTest, CancelDiscardsTheRecordingAndItsScreenshots)
{
    AppState &state = make();
    record();
    auto shot = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return state.hasPendingScreenshot(); }));
    const QString audioFile = state.audioCapture()->currentFileURL().toLocalFile();
    state.cancelRecording();
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    // Cancelling deletes the audio and the pending screenshots and forgets the detected context.
    EXPECT_FALSE(QFile::exists(audioFile));
    EXPECT_EQ(state.pendingScreenshotCount(), 0);
    EXPECT_EQ(state.detectedContext(), DetectedContext{});
    EXPECT_EQ(sounds.played.last(), QStringLiteral("Pop"));
}

// A pick that still waits as the coordinator goes (the application ends) ends with it: the tool
// is told to end every capture, and the capture's folder goes at once, before the capture
// itself comes back, which the ended event loop may never let it do.
TEST_F(AppStateTest, AWaitingPickEndsWithTheCoordinator)
{
    AppState &state = make();
    // held keeps the fake tool's run unfinished, so the pick stays waiting.
    screenCapture.held = true;
    auto picking = state.captureScreenshot(ScreenshotMode::window);
    ASSERT_TRUE(waitUntil([&]() { return state.screenshotPickWaiting(); }));
    // The capture folder is the parent of the first run's output file.
    const QString folder = QFileInfo(screenCapture.runs.at(0).outputPath).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder));

    // Destroying AppState must end the tool's captures and remove the folder before returning.
    app.reset();
    EXPECT_GE(screenCapture.endAllCalls, 1);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the capture folder is left";
    // The waiting task still finishes after its coordinator is gone.
    EXPECT_TRUE(waitUntil([&]() { return picking.isReady(); }));
}

TEST_F(AppStateTest, ScreenshotsWhileRecordingBecomeTheNotesInOrder)
{
    AppState &state = make();
    record();
    // Advancing the scheduler moves the fake clock, so the screenshot is stamped 2.5 seconds into
    // the recording.
    scheduler.advance(2500ms);
    screenCapture.image = picture(Qt::red);
    auto first = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return state.pendingScreenshotCount() == 1; }));
    EXPECT_EQ(state.pendingScreenshots().first().timestamp, 2.5);
    // The second screenshot comes one more second later, at 3.5.
    scheduler.advance(1000ms);
    screenCapture.image = picture(Qt::blue);
    auto second = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return state.pendingScreenshotCount() == 2; }));
    stopAndProcess();

    const Note note = savedNote();
    ASSERT_EQ(note.screenshots.size(), 2);
    EXPECT_EQ(note.screenshots.at(0).timestamp, 2.5);
    EXPECT_EQ(note.screenshots.at(1).timestamp, 3.5);
    EXPECT_TRUE(
        note.screenshots.at(0).imageURL.toLocalFile().endsWith(ScreenshotService::fileName(note.id, 0)));
    EXPECT_TRUE(
        note.screenshots.at(1).imageURL.toLocalFile().endsWith(ScreenshotService::fileName(note.id, 1)));
    EXPECT_EQ(QImage(note.screenshots.at(1).imageURL.toLocalFile()).pixelColor(0, 0), QColor(Qt::blue));
    // The capsule lists the screenshot ids in the order they were taken.
    EXPECT_EQ(state.activeWorkflowCapsule()->screenshotIDs,
              (QList<QUuid>{note.screenshots.at(0).id, note.screenshots.at(1).id}));
    EXPECT_EQ(state.noteStore()->notes().first().screenshots, note.screenshots);
    EXPECT_EQ(state.pendingScreenshotCount(), 0);
}

TEST_F(AppStateTest, CategoryChangeRestartsTheDismissal)
{
    AppState &state = make();
    // A six second confirmation: without the change the note would leave at 6 s.
    profile->setSavedConfirmationDuration(6.0);
    captureNote();
    scheduler.advance(4000ms);
    // The change at 4 s restarts the six seconds, so the dismissal falls near 10 s: still saved at
    // 9.9 s, idle at 10.1 s.
    auto changing = state.changeSavedNoteCategory(AnyCategory::system(NoteCategory::idea));
    ASSERT_TRUE(waitUntil([&]() { return savedNote().category == NoteCategory::idea; }));
    EXPECT_EQ(savedNote().categorySource, CategorySource::userOverridden);
    EXPECT_EQ(state.noteStore()->notes().first().category, NoteCategory::idea);
    scheduler.advance(5900ms);
    EXPECT_TRUE(state.recordingState().is(Kind::saved));
    scheduler.advance(200ms);
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    // Dismissal also clears the workflow capsule.
    EXPECT_FALSE(state.activeWorkflowCapsule());
}

struct UnusableDurationRow
{
    const char *name;
    double seconds;
};

TEST_F(AppStateTest, UnusableStoredConfirmationTimeDismissesAfterTheDefault)
{
    AppState &state = make();
    const UnusableDurationRow rows[] = {
        {"nan", std::nan("")}, {"infinity", HUGE_VAL}, {"beyond_64_bits", 1e300}};
    // Each row captures a new note, which works because the last one was dismissed.
    for (const UnusableDurationRow &row : rows) {
        profile->setSavedConfirmationDuration(row.seconds);
        captureNote();
        // The fallback lies between 5.9 and 6.1 seconds, as the pair of checks shows.
        scheduler.advance(5900ms);
        EXPECT_TRUE(state.recordingState().is(Kind::saved)) << row.name;
        scheduler.advance(200ms);
        EXPECT_TRUE(state.recordingState().is(Kind::idle)) << row.name;
    }
}

TEST_F(AppStateTest, FailedCategoryChangeKeepsTheStoredCategory)
{
    AppState &state = make();
    captureNote();
    const NoteCategory stored = savedNote().category;
    // Every update of a note aborts, with the message SQLite would give for a full disk.
    execute("CREATE TRIGGER full BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'database or disk is "
            "full'); END");
    auto changing = state.changeSavedNoteCategory(AnyCategory::system(NoteCategory::journal));
    ASSERT_TRUE(waitUntil([&]() { return state.lastErrorMessage().has_value(); }));
    EXPECT_TRUE(state.lastErrorMessage()->startsWith(QStringLiteral("Could not change the category: ")));
    EXPECT_EQ(savedNote().category, stored);
    // The failed change leaves the dismissal timer running.
    EXPECT_TRUE(state.hasSavedDismissPending());
}

TEST_F(AppStateTest, FailedUndoKeepsTheNoteShown)
{
    AppState &state = make();
    captureNote();
    // Every delete of a note aborts, so the undo's write fails.
    execute("CREATE TRIGGER keep BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    auto undoing = state.deleteSavedNote();
    ASSERT_TRUE(waitUntil([&]() { return state.lastErrorMessage().has_value(); }));
    EXPECT_TRUE(state.recordingState().is(Kind::saved));
    EXPECT_EQ(state.noteStore()->notes().size(), 1);
    // The audio is kept because the note it belongs to is still stored.
    EXPECT_TRUE(QFile::exists(audioPathOf(savedNote())));
}

TEST_F(AppStateTest, UndoDeletesTheNoteAndItsFiles)
{
    AppState &state = make();
    captureNote();
    const QString audioFile = audioPathOf(savedNote());
    auto undoing = state.deleteSavedNote();
    ASSERT_TRUE(waitUntil([&]() { return state.recordingState().is(Kind::idle); }));
    EXPECT_TRUE(state.noteStore()->notes().isEmpty());
    EXPECT_FALSE(QFile::exists(audioFile));
    // Undo also cancels the pending dismissal.
    EXPECT_FALSE(state.hasSavedDismissPending());
}

TEST_F(AppStateTest, LateCategoryWriteDoesNotBringTheSavedStateBack)
{
    AppState &state = make();
    captureNote();
    // The category write queues behind the held worker, so the dismissal below happens first.
    auto gate = holdDatabase();
    auto changing = state.changeSavedNoteCategory(AnyCategory::system(NoteCategory::idea));
    state.dismissSaved();
    gate->release();
    ASSERT_TRUE(
        waitUntil([&]() { return state.noteStore()->notes().value(0).category == NoteCategory::idea; }));
    // The short wait gives any late continuation of the change time to run and turn the state back
    // to saved, which must not happen.
    QTest::qWait(50);
    EXPECT_TRUE(state.recordingState().is(Kind::idle));
    EXPECT_FALSE(state.hasSavedDismissPending());
}

TEST_F(AppStateTest, ScreenshotsAttachedTogetherGetTheirOwnFiles)
{
    AppState &state = make();
    captureNote();
    auto gate = holdDatabase();
    screenCapture.image = picture(Qt::red);
    auto first = state.captureScreenshot(ScreenshotMode::fullScreen);
    // Both captures reach the tool while the store is blocked, so their writes are queued
    // together.
    ASSERT_TRUE(waitUntil([&]() { return screenCapture.runs.size() == 1; }));
    // The wait lets this capture finish its file before the next image is set.
    QTest::qWait(50);
    screenCapture.image = picture(Qt::green);
    auto second = state.captureScreenshot(ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return screenCapture.runs.size() == 2; }));
    QTest::qWait(50);
    gate->release();
    ASSERT_TRUE(waitUntil([&]() { return savedNote().screenshots.size() == 2; }));
    ASSERT_TRUE(waitUntil([&]() { return state.noteStore()->notes().first().screenshots.size() == 2; }));

    // The two captures may finish in either order; what matters is that neither file was
    // written over by the other.
    const Note note = savedNote();
    EXPECT_NE(note.screenshots.at(0).imageURL, note.screenshots.at(1).imageURL);
    QList<QColor> colours;
    for (const NoteScreenshot &screenshot : note.screenshots)
        colours.append(QImage(screenshot.imageURL.toLocalFile()).pixelColor(0, 0));
    EXPECT_TRUE(colours.contains(QColor(Qt::red)));
    EXPECT_TRUE(colours.contains(QColor(Qt::green)));
    // A screenshot added to a saved note is stamped at the end of the note's audio.
    EXPECT_EQ(note.screenshots.at(1).timestamp, double(note.durationSeconds));
    EXPECT_EQ(state.activeWorkflowCapsule()->screenshotIDs.size(), 2);
}

TEST_F(AppStateTest, WorkflowBriefFollowsTheChosenKind)
{
    AppState &state = make();
    // With no capsule yet there is nothing to brief, so selection fails and nothing is recorded.
    EXPECT_FALSE(state.selectWorkflowKind(WorkflowKind::review));
    EXPECT_FALSE(state.selectedWorkflowKind());
    captureNote();
    const std::optional<QString> brief = state.selectWorkflowKind(WorkflowKind::build);
    ASSERT_TRUE(brief);
    state.copyWorkflowBrief();
    // The copied text is exactly the brief that the selection returned.
    EXPECT_EQ(clipboard.text(), *brief);
    EXPECT_EQ(state.selectedWorkflowKind(), WorkflowKind::build);
}

TEST_F(AppStateTest, WarmupLoadsOnceAndAStartCancelsIt)
{
    AppState &state = make();
    state.scheduleTranscriberWarmup();
    // A second schedule call must not add a second load.
    state.scheduleTranscriberWarmup();
    // 1500 ms passes the warmup delay and the load starts on a worker.
    scheduler.advance(1500ms);
    ASSERT_TRUE(waitUntil([&]() { return engine->loads().size() == 1; }));
    // Further time brings no repeat load.
    scheduler.advance(5000ms);
    QTest::qWait(20);
    EXPECT_EQ(engine->loads().size(), 1);

    // A second coordinator on the same fake engine, so its load would raise the shared count to 2.
    AppState other(platform());
    other.scheduleTranscriberWarmup();
    scheduler.advance(1000ms);
    // Starting a recording cancels the warmup that is still waiting, before it is due.
    auto starting = other.startRecording(false);
    scheduler.advance(1000ms);
    QTest::qWait(20);
    EXPECT_EQ(engine->loads().size(), 1);
    EXPECT_FALSE(other.hasTranscriberWarmup());
}

TEST_F(AppStateTest, ProcessingMessagesTurnLongAfterEightSeconds)
{
    // The gate holds transcription, so processing lasts as long as the test wants.
    engine->transcriptionGate = std::make_shared<QSemaphore>();
    AppState &state = make();
    record();
    state.stopRecording();
    ASSERT_TRUE(waitUntil([&]() { return state.recordingState().is(Kind::processing); }));
    EXPECT_TRUE(AppState::shortProcessingMessages().contains(state.processingMessage()));
    // Two 3.5 second ticks, 7 s in all, still show short messages.
    for (int tick = 0; tick < 2; ++tick) {
        scheduler.advance(3500ms);
        EXPECT_TRUE(AppState::shortProcessingMessages().contains(state.processingMessage()));
    }
    // A third tick brings processing to 10.5 s, past eight seconds, and long messages show.
    scheduler.advance(3500ms);
    EXPECT_TRUE(AppState::longProcessingMessages().contains(state.processingMessage()));
    engine->transcriptionGate->release();
    ASSERT_TRUE(waitUntil([&]() { return state.recordingState().is(Kind::saved); }));
    // The message rotation is gone once processing ends; the dismissal is the one action left.
    EXPECT_EQ(scheduler.pendingCount(), 1); // only the dismissal
}

TEST_F(AppStateTest, CombineSavesFirstThenRemovesTheSources)
{
    AppState &state = make();
    // Two notes are captured and dismissed in turn, since a start is refused while a note is
    // shown.
    captureNote();
    state.dismissSaved();
    captureNote();
    state.dismissSaved();
    const QList<Note> sources = state.noteStore()->notes();
    ASSERT_EQ(sources.size(), 2);

    auto combining = state.combineNotes({sources.at(0).id, sources.at(1).id}, std::nullopt);
    const std::optional<Note> combined = QCoro::waitFor(combining).note;
    ASSERT_TRUE(combined);
    ASSERT_EQ(state.noteStore()->notes().size(), 1);
    EXPECT_EQ(state.noteStore()->notes().first().id, combined->id);
    // The sources' audio files stay after the combine, though their notes are removed.
    for (const Note &source : sources)
        EXPECT_TRUE(QFile::exists(audioPathOf(source)));

    auto nothing = state.combineNotes({QUuid::createUuid()}, std::nullopt);
    const AppState::CombineOutcome unmatched = QCoro::waitFor(nothing);
    EXPECT_FALSE(unmatched.note);
    // An unknown id yields neither a note nor a failure.
    EXPECT_FALSE(unmatched.failure) << "nothing matched: nothing failed";
    EXPECT_FALSE(state.lastErrorMessage());
}

// Storing the combined note and removing its sources is one write: whether it fails or the
// application ends at any moment of it (the end finishes only the writes handed over), the
// file holds either the sources or the combined note, never both.
struct CombineEndCase
{
    // runsThrough finishes; aSourceCannotGo makes deleting one source abort; appEndsAtOnce ends
    // just after the combine starts; appEndsAsTheListChanges ends inside the first notesChanged.
    enum class End { runsThrough, aSourceCannotGo, appEndsAtOnce, appEndsAsTheListChanges };
    // Which notes the file must hold at the end; either allows both outcomes.
    enum class Left { sources, combinedNote, either };
    const char *name;
    End end;
    Left left;
};

std::ostream &operator<<(std::ostream &out, const CombineEndCase &c)
{
    return out << c.name;
}

class CombineEnd : public AppStateTest, public ::testing::WithParamInterface<CombineEndCase>
{
};

TEST_P(CombineEnd, LeavesTheSourcesOrTheCombinedNote)
{
    using End = CombineEndCase::End;
    const CombineEndCase &c = GetParam();
    AppState &state = make();
    captureNote();
    state.dismissSaved();
    captureNote();
    state.dismissSaved();
    const QList<Note> sources = state.noteStore()->notes();
    ASSERT_EQ(sources.size(), 2);
    const QSet<QUuid> sourceIDs{sources.at(0).id, sources.at(1).id};
    QStringList sourcesStored{StoredForms::uuidText(sources.at(0).id),
                              StoredForms::uuidText(sources.at(1).id)};
    sourcesStored.sort();
    // The trigger matches only the second source's id, so one delete aborts and the combine's
    // single write must roll back as a whole.
    if (c.end == End::aSourceCannotGo) {
        const std::string refuse = "CREATE TRIGGER keep BEFORE DELETE ON note WHEN old.id = '" +
            StoredForms::uuidText(sources.at(1).id).toStdString() +
            "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END";
        execute(refuse.c_str());
    }

    QStringList atTheEnd;
    bool ended = false;
    // Plays the part of the application ending: queued writes finish, then the file is read as the
    // next start would find it.
    const auto endTheApplication = [&]() {
        state.noteStore()->database()->finishQueuedWrites();
        atTheEnd = storedNoteIDs();
        ended = true;
    };
    QSignalSpy listChanges(state.noteStore(), &NoteStore::notesChanged);
    QObject endWatch;
    if (c.end == End::appEndsAsTheListChanges) {
        // endWatch is the connection's context, so the handler goes away with the test; the ended
        // flag keeps it to the first change.
        QObject::connect(state.noteStore(), &NoteStore::notesChanged, &endWatch, [&]() {
            if (!ended)
                endTheApplication();
        });
    }
    auto combining = state.combineNotes(sourceIDs, std::nullopt);
    if (c.end == End::appEndsAtOnce)
        endTheApplication();
    ASSERT_TRUE(waitUntil([&]() { return combining.isReady(); }));
    const std::optional<Note> combined = QCoro::waitFor(combining).note;
    // When nothing ended the application, the file is read once the combine is done.
    if (!ended)
        atTheEnd = storedNoteIDs();

    // Ended at once, the combine may have read its notes and handed its write over already,
    // when the read was over before it was awaited.
    const bool combinedLeft = c.left == CombineEndCase::Left::combinedNote ||
        (c.left == CombineEndCase::Left::either && atTheEnd != sourcesStored);
    if (combinedLeft) {
        ASSERT_EQ(atTheEnd.size(), 1) << "the sources were left beside it";
        // The one id left must be new, not one of the sources.
        EXPECT_FALSE(sourcesStored.contains(atTheEnd.first()));
    } else {
        EXPECT_EQ(atTheEnd, sourcesStored);
    }
    switch (c.end) {
    case End::runsThrough:
        ASSERT_TRUE(combined);
        EXPECT_EQ(atTheEnd, QStringList{StoredForms::uuidText(combined->id)});
        ASSERT_EQ(state.noteStore()->notes().size(), 1);
        EXPECT_EQ(state.noteStore()->notes().first().id, combined->id);
        EXPECT_EQ(listChanges.count(), 1) << "the list updates once";
        break;
    case End::aSourceCannotGo:
        EXPECT_FALSE(combined);
        EXPECT_TRUE(state.lastErrorMessage().value_or(QString()).startsWith(
            QStringLiteral("Could not combine notes: ")));
        EXPECT_EQ(state.noteStore()->notes().size(), 2);
        EXPECT_EQ(listChanges.count(), 0);
        break;
    case End::appEndsAtOnce:
    case End::appEndsAsTheListChanges:
        EXPECT_TRUE(ended);
        break;
    }
    // In every case the sources' audio files stay.
    for (const Note &source : sources)
        EXPECT_TRUE(QFile::exists(audioPathOf(source)));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CombineEnd,
    ::testing::Values(
        CombineEndCase{"runsThrough", CombineEndCase::End::runsThrough, CombineEndCase::Left::combinedNote},
        CombineEndCase{"aSourceCannotGo", CombineEndCase::End::aSourceCannotGo,
                       CombineEndCase::Left::sources},
        CombineEndCase{"appEndsAtOnce", CombineEndCase::End::appEndsAtOnce, CombineEndCase::Left::either},
        CombineEndCase{"appEndsAsTheListChanges", CombineEndCase::End::appEndsAsTheListChanges,
                       CombineEndCase::Left::combinedNote}),
    [](const auto &info) { return std::string(info.param.name); });

// A note with one screenshot at `path`.
Note noteWithScreenshot(const QString &text, const QString &path)
{
    // Only the path is recorded; no file is made here.
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::currentDateTimeUtc();
    note.transcriptRaw = text;
    note.transcriptClean = text;
    NoteScreenshot screenshot;
    screenshot.id = QUuid::createUuid();
    screenshot.noteID = note.id;
    screenshot.imageURL = QUrl::fromLocalFile(path);
    note.screenshots = {screenshot};
    return note;
}

QString copyName(const QUuid &id, const QString &rest)
{
    // The name the start's clean-up looks for: the upper-case id without braces, then -combined-,
    // then the rest. A lower-case form does not match, as the rows below show.
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-combined-") + rest;
}

// Copies that a combine made for a note it never stored (the program ended mid-combine) go at
// the next start; every other file stays: a copy a stored note points at or is named after, a
// link, a file of another name, one elsewhere.
TEST_F(AppStateTest, TheStartRemovesOnlyCopiesNoNotePointsAt)
{
    const QString folder = AppPaths::screenshotsDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QUuid pointedAtBy = QUuid::createUuid();
    // A stored note that points at a copy named after another, unstored id; that copy must
    // survive.
    const Note pointing = noteWithScreenshot(QStringLiteral("Points at a copy."),
                                             folder + QLatin1Char('/') + copyName(pointedAtBy, u"1.png"_s));
    make();
    storeNote(pointing);
    // The first coordinator ends before the files are laid out, so only the next start's clean-up
    // sees them.
    app.reset();

    const QUuid neverStored = QUuid::createUuid();
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct
    {
        const char *name;
        QString path;
        bool stays;
    } files[] = {
        {"a copy of a note never stored", folder + u'/' + copyName(neverStored, u"0.png"_s), false},
        {"its second copy, cut short", folder + u'/' + copyName(neverStored, u"1.JPG"_s), false},
        {"a copy a stored note points at", folder + u'/' + copyName(pointedAtBy, u"1.png"_s), true},
        {"a copy named after a stored note", folder + u'/' + copyName(pointing.id, u"0.png"_s), true},
        {"a lower-case name", folder + u'/' + copyName(neverStored, u"2.png"_s).toLower(), true},
        {"another kind of name", folder + u'/' + neverStored.toString(QUuid::WithoutBraces) + u"-0.png"_s,
         true},
        {"a copy's name in another folder", elsewhere + u'/' + copyName(neverStored, u"0.png"_s), true},
    };
    for (const auto &file : files) {
        QFile made(file.path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly)) << file.name;
        made.write("image");
    }
    // A link named like a copy of the unstored note: the link itself must stay, and so must the
    // file it points to.
    const QString link = folder + u'/' + copyName(neverStored, u"3.png"_s);
    const QString linked = elsewhere + QStringLiteral("/linked.png");
    // The target is made before the start, while files[0] still exists to copy from.
    ASSERT_TRUE(QFile::copy(files[0].path, linked));
    ASSERT_TRUE(QFile::link(linked, link));

    // The second start runs the clean-up on a worker, which is why the check below waits.
    make();
    ASSERT_TRUE(waitUntil([&] {
        return std::none_of(std::begin(files), std::end(files),
                            [](const auto &file) { return !file.stays && QFileInfo::exists(file.path); });
    })) << "the copies of the note never stored are still there";
    for (const auto &file : files) {
        if (file.stays) {
            EXPECT_TRUE(QFileInfo::exists(file.path)) << file.name;
        }
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link went";
    EXPECT_TRUE(QFileInfo::exists(linked)) << "what the link names went";
}

// The coordinator ends while a combine copies a large screenshot: the copy stops at once and no
// file of it stays, and the notes stay as they were.
TEST_F(AppStateTest, AnEndMidCopyStopsTheCopyAndLeavesNoFileOfIt)
{
    // Seconds of copying; sparse, so that the test's own disk is spared.
    constexpr qint64 largeScreenshotBytes = qint64(2) << 30;
    const QString large = dir.filePath(QStringLiteral("large.png"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize extends the file without writing data, which gives a sparse file on common
        // filesystems.
        ASSERT_TRUE(file.resize(largeScreenshotBytes));
    }
    AppState &state = make();
    const Note first = storeNote(noteWithScreenshot(QStringLiteral("First."), large));
    Note second;
    second.id = QUuid::createUuid();
    second.createdAt = QDateTime::currentDateTimeUtc();
    second.transcriptRaw = QStringLiteral("Second.");
    storeNote(second);
    const auto screenshotFiles = [] {
        // Hidden files are listed too, so a partly written copy is seen.
        return QDir(AppPaths::screenshotsDirectory()).entryList(QDir::Files | QDir::Hidden);
    };
    const QStringList before = screenshotFiles();
    QStringList sourcesStored{StoredForms::uuidText(first.id), StoredForms::uuidText(second.id)};
    sourcesStored.sort();

    auto combining = state.combineNotes({first.id, second.id}, std::nullopt);
    // A change in the folder means the copy's file has appeared.
    ASSERT_TRUE(waitUntil([&] { return screenshotFiles() != before; })) << "the copy did not begin";
    // Ending now must stop the copy and delete its file before returning.
    app.reset();
    EXPECT_EQ(screenshotFiles(), before);
    // The combine never reached its write, so both sources remain stored.
    EXPECT_EQ(storedNoteIDs(), sourcesStored);
}

TEST_F(AppStateTest, RestyleRewritesOnlyTheCleanTranscriptFromTheRawOne)
{
    AppState &state = make();
    captureNote();
    const Note note = savedNote();
    auto bullets = state.restyleNote(note, CleanupStyle::bullets);
    ASSERT_TRUE(waitUntil([&]() { return bullets.isReady(); }));
    // The second restyle works from the freshly stored note, whose clean text is already bullets.
    auto clean = state.restyleNote(state.noteStore()->notes().first(), CleanupStyle::clean);
    ASSERT_TRUE(waitUntil([&]() { return clean.isReady(); }));
    const Note restyled = state.noteStore()->notes().first();
    // The result equals cleaning the raw transcript, so restyling never builds on an earlier
    // style.
    EXPECT_EQ(restyled.transcriptClean, Cleaner::clean(note.transcriptRaw));
    EXPECT_EQ(restyled.transcriptRaw, note.transcriptRaw);
    EXPECT_EQ(restyled.category, note.category);
}

TEST_F(AppStateTest, NoteScreenshotNeedsScreenCaptureAccess)
{
    AppState &state = make();
    captureNote();
    const Note note = savedNote();
    permissions.screenCaptureGranted = false;
    // Without access, permission is requested and the tool never runs.
    auto denied = state.captureNoteScreenshot(note.id, ScreenshotMode::region);
    EXPECT_EQ(permissions.screenCaptureRequests, 1);
    EXPECT_TRUE(screenCapture.runs.isEmpty());

    permissions.screenCaptureGranted = true;
    screenCapture.behaviour = FakeScreenCaptureTool::Behaviour::cancel;
    auto cancelled = state.captureNoteScreenshot(note.id, ScreenshotMode::region);
    ASSERT_TRUE(waitUntil([&]() { return cancelled.isReady(); }));
    // A cancelled pick ends quietly, with no error.
    EXPECT_FALSE(state.lastErrorMessage());

    screenCapture.behaviour = FakeScreenCaptureTool::Behaviour::writeImage;
    const QUuid flash = state.screenshotFeedbackID();
    auto taken = state.captureNoteScreenshot(note.id, ScreenshotMode::fullScreen);
    ASSERT_TRUE(waitUntil([&]() { return taken.isReady(); }));
    // A taken screenshot changes the feedback id.
    EXPECT_NE(state.screenshotFeedbackID(), flash);
    const Note stored = state.noteStore()->notes().first();
    ASSERT_EQ(stored.screenshots.size(), 1);
    EXPECT_TRUE(
        stored.screenshots.first().imageURL.toLocalFile().endsWith(ScreenshotService::fileName(note.id, 0)));
}

// Each note write that waits (for the screenshot tool, for the store) applies its change to
// the note as stored when it writes: an edit stored meanwhile is kept.
struct StaleCopyRow
{
    // Row name; restyle also picks out the one operation that rewrites the clean transcript.
    const char *name;
    // Starts the operation on a copy of the note read before the edit; the edit is stored
    // while the operation waits.
    std::function<QCoro::Task<>(AppState &, const Note &)> start;
    // True: the edit lands while the tool's run is held. False: the edit is stored before the
    // operation starts, from the copy read earlier.
    bool holdsTheScreenshotTool;
};

// GoogleTest calls this to print a parameter, so failure output shows the row's name instead of
// the std::function bytes.
void PrintTo(const StaleCopyRow &row, std::ostream *out)
{
    *out << row.name;
}

class NoteWriteKeepsNewerEdits : public AppStateTest, public ::testing::WithParamInterface<StaleCopyRow>
{
};

TEST_P(NoteWriteKeepsNewerEdits, EditStoredDuringTheWaitSurvives)
{
    AppState &state = make();
    captureNote();
    const Note before = savedNote();
    screenCapture.held = GetParam().holdsTheScreenshotTool;
    const auto edit = [&]() {
        auto editing = state.noteStore()->modifyNote(before.id, [](Note &stored) {
            stored.title = QStringLiteral("Edited title");
            stored.transcriptClean = QStringLiteral("Edited while it waited");
        });
        return QCoro::waitFor(editing);
    };
    if (!GetParam().holdsTheScreenshotTool) {
        // The saved state still holds the copy read before this edit, so the operation starts out
        // of date.
        ASSERT_TRUE(edit()); // the operation's copy is the saved state's, read before the edit
    }
    auto operation = GetParam().start(state, before);
    if (GetParam().holdsTheScreenshotTool) {
        ASSERT_TRUE(waitUntil([&]() { return screenCapture.runs.size() == 1; }));
        ASSERT_TRUE(edit());
        // Releasing the tool lets the operation go on to its write.
        screenCapture.held = false;
    }
    ASSERT_TRUE(waitUntil([&]() { return operation.isReady(); }));
    // The short wait lets writes that follow the task's end reach the store's list.
    QTest::qWait(20);
    const Note stored = state.noteStore()->notes().first();
    EXPECT_EQ(stored.title.value_or(QString()).toStdString(), "Edited title");
    // Restyle rewrites the clean transcript by design, so only its title is checked.
    if (std::string_view(GetParam().name) != "restyle") {
        EXPECT_EQ(stored.transcriptClean.toStdString(), "Edited while it waited");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NoteWriteKeepsNewerEdits,
    ::testing::Values(StaleCopyRow{"note_screenshot",
                                   [](AppState &state, const Note &note) {
                                       // Region mode with the tool held; the note is named by id
                                       // from the earlier copy.
                                       return state.captureNoteScreenshot(note.id, ScreenshotMode::region);
                                   },
                                   true},
                      StaleCopyRow{"saved_note_screenshot",
                                   [](AppState &state, const Note &) {
                                       // Attaches to the note the saved state shows, which is the
                                       // copy read before the edit.
                                       return state.captureScreenshot(ScreenshotMode::fullScreen);
                                   },
                                   false},
                      StaleCopyRow{"saved_note_category",
                                   [](AppState &state, const Note &) {
                                       // Writes the category into the saved note's stale copy
                                       // while the edited one is stored.
                                       return state.changeSavedNoteCategory(
                                           AnyCategory::system(NoteCategory::idea));
                                   },
                                   false},
                      StaleCopyRow{"restyle",
                                   [](AppState &state, const Note &note) {
                                       // Passes the stale note itself, so its old title must not
                                       // overwrite the edit.
                                       return state.restyleNote(note, CleanupStyle::bullets);
                                   },
                                   false}),
    [](const auto &info) { return std::string(info.param.name); });
