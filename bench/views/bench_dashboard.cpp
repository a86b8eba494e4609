// The main window's first show, on the dashboard, over a library whose newest note is long:
// 1 MB or 50 MB of text (the "megabytes" argument; 0 for none), either plain dictated words or
// made mostly of the speech engine's noise markers (the "markers" argument). Each run starts
// from nothing, as a launch does: the coordinator opens the library, the tray's popup content
// and the window are built, the window is shown and reads the notes; it ends when the window
// is idle, every figure of the dashboard known. Goal: the long note costs the main thread next
// to nothing there, and never stalls it for more than 100 ms ("main_cpu_stall_ms" of
// BM_DashboardFirstShowStall). "peak_mb" is the process's peak memory during the run.
// Run it on the desktop, with its real fonts:
//   scripts/test-session build/bench/views/bench_dashboard
#include "app/AppState.h"
#include "app/MenuBarMenuView.h"
#include "BenchApplication.h"
#include "DictationWords.h"
#include "FakeDesktop.h"
#include "MainThreadLoad.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeFileManager.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"
#include "storage/NoteStore.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteTextIndex.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int olderNotes = 200;
enum Shape : int64_t { plainWords = 0, mostlyMarkers = 1 };

// Resident peak of the process since the last reset, in MB (Linux).
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A block of text, repeated until the transcript is that long: dictated words, or the blank-
// audio markers of a long silence with a word now and then.
QString longTranscript(Shape shape, int64_t megabytes, QRandomGenerator &random)
{
    QString block;
    if (shape == plainWords) {
        block = randomDictation(random, 2000) + QLatin1Char(' ');
    } else {
        for (int i = 0; i < 100; ++i)
            block += QStringLiteral("[BLANK_AUDIO] ").repeated(19) +
                QLatin1StringView(randomDictationWord(random)) + QLatin1Char(' ');
    }
    return block.repeated(megabytes * 1000 * 1000 / block.size() + 1);
}

// A library file of ordinary notes below a newest one of the given length and shape, written
// once per shape and length.
class Library
{
public:
    Library(Shape shape, int64_t megabytes)
    {
        Database::open(path()).reset();
        QRandomGenerator random(13);
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        for (int i = 0; i <= olderNotes; ++i) {
            Note note;
            note.id = QUuid::createUuid();
            note.createdAt = QDateTime::currentDateTimeUtc().addSecs(-qint64(i) * 600);
            note.durationSeconds = 60 + random.bounded(240);
            note.category = NoteCategory::idea;
            note.transcriptRaw = i == 0 && megabytes > 0 ? longTranscript(shape, megabytes, random)
                                                         : randomDictation(random, 200);
            note.transcriptClean = note.transcriptRaw;
            NoteRow::save(db, note);
        }
        transaction.commit();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("vellicot.sqlite")); }

private:
    QTemporaryDir m_dir;
};

Library &library(Shape shape, int64_t megabytes)
{
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<Library>> libraries;
    auto &slot = libraries[{shape, megabytes}];
    if (!slot)
        slot = std::make_unique<Library>(shape, megabytes);
    return *slot;
}

// What the application builds at its start, over the library: the coordinator, the tray's
// popup content and the main window with its detail pane, shown at its default size.
struct Launch
{
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    FakeDesktop desktop;
    FakeAudioPlayerFactory players;
    FakeFileManager fileManager;
    std::unique_ptr<AppState> app;
    std::unique_ptr<MenuBarMenuView> trayPopup;
    std::unique_ptr<MainWindowView> window;

    explicit Launch(const Library &library)
    {
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        app = std::make_unique<AppState>(desktop.platform(*settings, *profile, library.path()));
        trayPopup = std::make_unique<MenuBarMenuView>(*app);
        window = std::make_unique<MainWindowView>(*app, *profile, desktop.clock);
        const DetailMediaSlots media = makeNoteMediaSlots(&players, {&desktop.clipboard, &fileManager});
        window->setDetailPaneFactory(detailPaneFactory(*app, media));
        window->resize(1100, 720);
        window->show();
    }

    // The notes read and every figure of the dashboard worked out.
    bool ready() const
    {
        return app->noteStore()->notes().size() == olderNotes + 1 && !window->textIndex().isPreparing() &&
            window->dashboard();
    }
};

// Main-thread CPU time from the launch until the window is idle on its dashboard.
void BM_DashboardFirstShow(benchmark::State &state)
{
    const Library &files = library(Shape(state.range(0)), state.range(1));
    double peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const qint64 cpuBefore = threadCpuNs();
        auto launch = std::make_unique<Launch>(files);
        const qint64 idleAt = waitUntilIdle([&launch] { return launch->ready(); });
        if (idleAt < 0)
            state.SkipWithError("the window did not settle");
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
        peak = std::max(peak, peakMb());
        launch.reset();
        QApplication::processEvents();
    }
    state.counters["peak_mb"] = peak;
}

// The same launch, watched for the longest time the main thread went without its event loop.
void BM_DashboardFirstShowStall(benchmark::State &state)
{
    const Library &files = library(Shape(state.range(0)), state.range(1));
    for (auto _ : state) {
        StallMonitor monitor;
        QElapsedTimer wall;
        wall.start();
        auto launch = std::make_unique<Launch>(files);
        if (waitUntilIdle([&launch] { return launch->ready(); }) < 0)
            state.SkipWithError("the window did not settle");
        state.SetIterationTime(monitor.longestMs() / 1000.0);
        monitor.report(state);
        state.counters["wall_ms"] = double(wall.elapsed());
        launch.reset();
        QApplication::processEvents();
    }
}

void arguments(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"markers", "megabytes"});
    bench->Args({plainWords, 0});
    for (const int64_t shape : {plainWords, mostlyMarkers}) {
        for (const int64_t megabytes : {1, 50})
            bench->Args({shape, megabytes});
    }
}

BENCHMARK(BM_DashboardFirstShow)
    ->Apply(arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_DashboardFirstShowStall)
    ->Apply(arguments)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
