// Goals: from the stop of a recording to the paste keystroke, the road's own work (without
// the engine's transcription and without the paste agent's fixed waits for the target window)
// under 30 ms; from the record shortcut to the first captured audio frame under 100 ms; from
// the start of the executable to its first window under 400 ms with 10,000 stored notes.
#include "ManualScheduler.h"
#include "services/speech/FakeSpeechEngine.h"

#include "app/AppState.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/audio/MicrophoneInput.h"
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
#include "services/desktop/HotkeyManager.h"
#include "services/desktop/PasteAgent.h"
#include "services/speech/Transcriber.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"
#include "storage/TemplateStore.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The paste agent's own waits for the target window to come to the front.
const std::chrono::milliseconds fixedPasteWait =
    PasteAgent::Delays{}.activation + PasteAgent::Delays{}.keystroke;

// Returns the seconds elapsed since start as a fractional double; the start-up benchmark uses it
// both to give up polling after 10 s and as the iteration time.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Records when the road hands its text to the clipboard: the start of the paste.
class TimedClipboard : public FakeClipboard
{
public:
    // Only the first setText after `set` is reset gets a time, so a later write during the same
    // paste cannot push the measured start later; the text is still forwarded to the fake
    // clipboard.
    void setText(const QString &text) override
    {
        if (!set)
            set = Clock::now();
        FakeClipboard::setText(text);
    }
    // Empty until the first setText; stopToPaste resets it before each stop so every iteration
    // measures its own paste.
    std::optional<Clock::time_point> set;
};

// Members are declared before `app`, so they are built before the AppState that receives pointers
// to them and destroyed after it.
struct Road
{
    QTemporaryDir dir;
    FakeAudioInput fakeAudio;
    // Set only when a real microphone is requested; otherwise the fake input is handed to the app.
    std::unique_ptr<AudioInput> realAudio;
    FakePermissionsBackend permissions;
    FakeFrontmostApplication frontmost;
    TimedClipboard clipboard;
    FakeKeystrokeSender keystrokes;
    FakeEventSounds sounds;
    FakeScreenCaptureTool screenCapture;
    FakeKeyGrabber grabber;
    FakeKeyMonitor monitor;
    FakeScreenInfo screens;
    FakeClock clock;
    // Needs `clock` to be declared above it, since members are initialized in declaration order.
    ManualScheduler scheduler{clock};
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    std::shared_ptr<FakeSpeechEngine> engine = std::make_shared<FakeSpeechEngine>();
    std::unique_ptr<AppState> app;

    explicit Road(bool realMicrophone)
    {
        // Settings are kept in the temporary directory, so each Road starts from a fresh file and
        // leaves nothing behind.
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        profile->setSoundFeedbackEnabled(false);
        engine->windowTexts = {QStringLiteral("Remember to send the budget review to Anna before Friday.")};
        // At 16 kHz mono, the 16000 samples pushed in stopToPaste are one second of audio.
        fakeAudio.setFormat(FakeAudioInput::makeFormat(16000, 1, QAudioFormat::Int16));
        if (realMicrophone)
            realAudio = std::make_unique<MicrophoneInput>();
        frontmost.frontmost =
            RunningApplication{1, 1, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text")};
        AppPlatform p;
        // The cast gives both branches of the conditional the common type AudioInput*.
        p.audioInput = realAudio ? realAudio.get() : static_cast<AudioInput *>(&fakeAudio);
        p.permissions = &permissions;
        p.frontmost = &frontmost;
        p.clipboard = &clipboard;
        p.keystrokes = &keystrokes;
        p.sounds = &sounds;
        p.screenCapture = &screenCapture;
        p.keyGrabber = &grabber;
        p.keyMonitor = &monitor;
        p.screens = &screens;
        p.clock = &clock;
        p.scheduler = &scheduler;
        p.settings = settings.get();
        p.profile = profile.get();
        p.speechEngine = engine;
        p.databasePath = dir.filePath(QStringLiteral("vellicot.sqlite"));
        // The app is built only after every platform pointer is filled in. The waits that follow
        // (up to 5 s for templates, then the model load) keep both out of the first timed
        // iteration.
        app = std::make_unique<AppState>(p);
        (void)QTest::qWaitFor([this]() { return !app->templateStore()->templates().isEmpty(); }, 5000);
        // The model is loaded before the first capture, as the warm-up does after start.
        auto loading = app->transcriber()->ensureModelLoaded(profile->transcriptionModel());
        QCoro::waitFor(loading);
    }

    // stopToPaste waits for idle so each startRecording begins a fresh capture.
    bool isIdle() const { return app->recordingState().is(RecordingState::Kind::idle); }
};

// Stop to paste for a quick dictation, and for a normal capture with auto-paste (which saves the
// note first). Reported: the time to the start of the paste (the clipboard is set) and, as a
// counter, to the keystroke without the paste agent's fixed 250 ms of waiting for the window.
void stopToPaste(benchmark::State &state, bool quick)
{
    // A fake microphone, so the timings exclude real audio devices.
    Road road(false);
    // With auto-paste on, stopping the recording itself ends in a paste keystroke.
    road.profile->setAutoPaste(true);
    double keystrokeTotal = 0;
    for (auto _ : state) {
        auto starting = road.app->startRecording(quick);
        road.fakeAudio.pushSamples(QList<float>(16000, 0.2f));
        // The keystroke count before the stop; the wait below ends as soon as it grows.
        const qsizetype sent = road.keystrokes.sent.size();
        // Reset so TimedClipboard records this iteration's setText rather than the previous one.
        road.clipboard.set.reset();
        std::optional<Clock::time_point> keystroke;
        // Replaced each iteration, so the handler always writes into the current iteration's
        // `keystroke`.
        road.keystrokes.onSend = [&](KeystrokeSender::PasteShortcut) { keystroke = Clock::now(); };

        const auto stop = Clock::now();
        road.app->stopRecording();
        (void)QTest::qWaitFor([&]() { return road.keystrokes.sent.size() > sent; }, 10000);
        // If either time is missing after the 10 s wait, the run ends with an error instead of
        // recording a meaningless time.
        if (!road.clipboard.set || !keystroke) {
            state.SkipWithError("no paste");
            break;
        }
        // For example, a clipboard set 12 ms after the stop records 0.012 s for this iteration.
        state.SetIterationTime(std::chrono::duration<double>(*road.clipboard.set - stop).count());
        // For example, a keystroke 270 ms after the stop, minus the 250 ms of fixed waits, adds
        // 0.020 s.
        keystrokeTotal += std::chrono::duration<double>(*keystroke - stop).count() -
            std::chrono::duration<double>(fixedPasteWait).count();
        // For a saved note, the confirmation is dismissed so the state can return to idle.
        if (!quick)
            road.app->dismissSaved();
        // The next startRecording must not be issued while this capture is still ending.
        if (!QTest::qWaitFor([&]() { return road.isIdle(); }, 5000)) {
            state.SkipWithError("the capture did not end");
            break;
        }
    }
    // The mean in milliseconds, e.g. 0.4 s in total over 20 iterations gives 20 ms.
    state.counters["keystroke_overhead_ms"] = 1000.0 * keystrokeTotal / double(state.iterations());
}

void BM_StopToPasteQuickDictation(benchmark::State &state)
{
    stopToPaste(state, true);
}

void BM_StopToPasteSavedNote(benchmark::State &state)
{
    stopToPaste(state, false);
}

// The record shortcut (as the key grabber reports it) to the first buffer from the real
// microphone (PulseAudio in the test session).
void BM_ShortcutToFirstAudioFrame(benchmark::State &state)
{
    // Without PULSE_SERVER, the real microphone would have no server to deliver buffers from.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        state.SkipWithError("needs the test session's audio server");
        return;
    }
    Road road(true);
    for (auto _ : state) {
        std::optional<Clock::time_point> firstFrame;
        // The handler is connected anew each iteration and disconnected after the wait, so it only
        // ever writes into the current `firstFrame`, and only for the first buffer.
        auto connection =
            QObject::connect(road.realAudio.get(), &AudioInput::bufferReady, [&](const QByteArray &) {
                if (!firstFrame)
                    firstFrame = Clock::now();
            });
        const auto press = Clock::now();
        // The press goes through the key grabber, so the measured time covers the hotkey path and
        // the start of the microphone.
        road.grabber.press(HotkeyManager::startRecordingDefault);
        (void)QTest::qWaitFor([&]() { return firstFrame.has_value(); }, 5000);
        QObject::disconnect(connection);
        if (!firstFrame) {
            state.SkipWithError("no audio");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*firstFrame - press).count());
        // Cancelling means nothing is transcribed or saved; the 200 ms of event processing
        // separates this capture from the next press.
        road.app->cancelRecording();
        QTest::qWait(200);
    }
}

// Notes are 600 s apart from a fixed base (index 3 gives base + 1800 s), and each transcript is
// one sentence repeated 12 times.
Note storedNote(int index)
{
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 + qint64(index) * 600, Qt::UTC);
    note.durationSeconds = 120;
    note.audioURL = QUrl::fromLocalFile(QStringLiteral("/tmp/%1.caf").arg(index));
    note.transcriptRaw =
        QStringLiteral("We should review the design for the release and then update the customers "
                       "about the timeline because the budget question remains open. ")
            .repeated(12);
    note.transcriptClean = note.transcriptRaw;
    note.category = NoteCategory::meeting;
    note.templateId = QUuid::createUuid();
    return note;
}

// Runs xdotool to look for a visible window whose title matches exactly; exit code 0 means a
// match. Each call waits at most 2 s.
bool windowShown()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Vellicot$")});
    search.waitForFinished(2000);
    return search.exitCode() == 0;
}

// The executable from its start to its first visible window, with 10,000 notes stored.
void BM_StartToFirstWindow(benchmark::State &state)
{
    // Both the window and xdotool need an X display.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs the test session's display");
        return;
    }
    // The temporary home is built once; every iteration starts the binary against the same seeded
    // files.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data/Vellicot"));
    QDir().mkpath(data);
    QDir().mkpath(home.filePath(QStringLiteral("config/Vellicot")));
    QFile settings(home.filePath(QStringLiteral("config/Vellicot/Vellicot.json")));
    settings.open(QIODevice::WriteOnly);
    settings.write(R"({"onboardingComplete": {"bool": true}})");
    settings.close();
    const QString databasePath = data + QStringLiteral("/vellicot.sqlite");
    // Opening and releasing the database creates the file, because the raw connection below uses
    // OPEN_READWRITE without OPEN_CREATE and would fail on a missing file.
    Database::open(databasePath).reset();
    {
        SQLite::Database db(databasePath.toStdString(), SQLite::OPEN_READWRITE);
        // All 10,000 inserts go into one transaction with a single commit.
        SQLite::Transaction transaction(db);
        for (int i = 0; i < 10000; ++i)
            NoteRow::save(db, storedNote(i));
        transaction.commit();
    }

    // The child gets the system environment with its home and XDG folders pointed at the temporary
    // home, so it reads the seeded settings and database.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("HF_ENDPOINT"), QStringLiteral("http://127.0.0.1:9")); // no download
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(env);
        const auto start = Clock::now();
        app.start(QStringLiteral(VELLICOT_BINARY_DIR "/src/app/vellicot"), {});
        // Polls without sleeping; each check starts an xdotool process, so the time resolution is
        // one poll. After 10 s it gives up and records about 10 s.
        while (!windowShown() && secondsSince(start) < 10)
            ;
        state.SetIterationTime(secondsSince(start));
        // Waiting for the child to end means the next iteration never finds a window left by this
        // one.
        app.terminate();
        app.waitForFinished(5000);
    }
}

} // namespace

// Manual time means each benchmark reports what it passed to SetIterationTime; the iteration
// counts are fixed.
BENCHMARK(BM_StopToPasteQuickDictation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StopToPasteSavedNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ShortcutToFirstAudioFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    // The XDG folders are redirected before QApplication exists, so the in-process benchmarks
    // never touch the user's own configuration or data.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    QApplication app(argc, argv);
    // Called after QApplication is created, since Road's waits need a running Qt application.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
