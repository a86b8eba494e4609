#pragma once

#include "FinishTask.h"
#include "ManualScheduler.h"
#include "services/speech/FakeSpeechEngine.h"
#include "WaitUntil.h"

#include "app/AppState.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeEventSounds.h"
#include "platform/fake/FakeFrontmostApplication.h"
#include "platform/fake/FakeKeyGrabber.h"
#include "platform/fake/FakeKeyMonitor.h"
#include "platform/fake/FakeKeystrokeSender.h"
#include "platform/fake/FakePermissionsBackend.h"
#include "platform/fake/FakeScreenCaptureTool.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeUrlOpener.h"
#include "services/capture/AudioCapture.h"
#include "services/speech/Transcriber.h"
#include "storage/NoteStore.h"
#include "storage/TemplateStore.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>

#include <memory>

// An AppState on the platform fakes, a fake speech engine, a fake clock driven by a manual
// scheduler, its own settings file and its own database file. Views' tests can use it too.
class AppStateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        profile->setSoundFeedbackEnabled(true);
        engine = std::make_shared<FakeSpeechEngine>();
        engine->windowTexts = {QStringLiteral("I need to call the dentist tomorrow.")};
        audio.setFormat(FakeAudioInput::makeFormat(16000, 1, QAudioFormat::Int16));
        frontmost.frontmost = RunningApplication{42, 4242, QStringLiteral("org.gnome.TextEditor"),
                                                 QStringLiteral("Text Editor")};
        frontmost.titles.insert(42, QStringLiteral("notes.txt"));
    }

    void TearDown() override { app.reset(); }

    AppPlatform platform()
    {
        AppPlatform p;
        p.audioInput = &audio;
        p.permissions = &permissions;
        p.frontmost = &frontmost;
        p.clipboard = &clipboard;
        p.keystrokes = &keystrokes;
        p.sounds = &sounds;
        p.screenCapture = &screenCapture;
        p.keyGrabber = &grabber;
        p.keyMonitor = &monitor;
        p.screens = &screens;
        p.urlOpener = &urlOpener;
        p.clock = &clock;
        p.scheduler = &scheduler;
        p.settings = settings.get();
        p.profile = profile.get();
        p.speechEngine = engine;
        p.databasePath = dir.filePath(QStringLiteral("vellicot.sqlite"));
        return p;
    }

    // Builds the coordinator and waits for its first template reload.
    AppState &make()
    {
        app = std::make_unique<AppState>(platform());
        EXPECT_TRUE(waitUntil([this]() { return !app->templateStore()->templates().isEmpty(); }));
        return *app;
    }

    // Starts a recording and feeds the fake microphone a second of tone.
    void record(bool quick = false)
    {
        auto starting = app->startRecording(quick);
        ASSERT_TRUE(
            waitUntil([this]() { return app->recordingState().is(RecordingState::Kind::recording); }));
        QList<float> samples(16000, 0.25f);
        audio.pushSamples(samples);
    }

    // Stops and waits until processing has ended in one of the resting states.
    void stopAndProcess()
    {
        app->stopRecording();
        ASSERT_TRUE(waitUntil([this]() {
            using Kind = RecordingState::Kind;
            const auto state = app->recordingState();
            return state.is(Kind::saved) || state.is(Kind::idle) || state.is(Kind::transcriptionFailed);
        }));
    }

    Note savedNote() const { return app->recordingState().note(); }

    // Stores a note as a capture would and waits for the write, so a view can be given it.
    Note storeNote(Note note)
    {
        EXPECT_TRUE(finishTask(app->noteStore()->saveNote(note)));
        return note;
    }

    QTemporaryDir dir;
    FakeAudioInput audio;
    FakePermissionsBackend permissions;
    FakeFrontmostApplication frontmost;
    FakeClipboard clipboard;
    FakeKeystrokeSender keystrokes;
    FakeEventSounds sounds;
    FakeScreenCaptureTool screenCapture;
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeScreenInfo screens;
    FakeUrlOpener urlOpener;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    std::shared_ptr<FakeSpeechEngine> engine;
    std::unique_ptr<AppState> app;
};
