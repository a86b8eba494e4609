// The tray popup over a library whose newest note is long (1 MB or 50 MB of text, argument in
// MB; 0 for an ordinary one). Goals: no main-thread stall over 50 ms from the popup's preview
// of that note, when the popup is made or when the library changes.
// Run offscreen: build/bench/views/bench_tray_popup
#include "app/AppState.h"
#include "app/MenuBarMenuView.h"
#include "BenchApplication.h"
#include "DictationWords.h"
#include "FakeDesktop.h"
#include "MainThreadLoad.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"
#include "storage/NoteStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

constexpr int olderNotes = 200;

struct Library
{
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    FakeDesktop desktop;
    std::unique_ptr<AppState> app;
    Note older;

    explicit Library(qint64 newestMegabytes)
    {
        const QString path = dir.filePath(QStringLiteral("vellicot.sqlite"));
        Database::open(path).reset();
        QRandomGenerator random(11);
        {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Transaction transaction(db);
            for (int i = 0; i <= olderNotes; ++i) {
                Note note;
                note.id = QUuid::createUuid();
                note.createdAt = QDateTime::currentDateTimeUtc().addSecs(-qint64(i) * 600);
                note.category = NoteCategory::idea;
                note.transcriptRaw = randomDictation(random, 200);
                if (i == 0 && newestMegabytes > 0) {
                    // Words until the transcript holds that many characters.
                    const QString words = randomDictation(random, 2000) + QLatin1Char(' ');
                    note.transcriptRaw = words.repeated(newestMegabytes * 1000 * 1000 / words.size() + 1);
                }
                note.transcriptClean = note.transcriptRaw;
                NoteRow::save(db, note);
                if (i == olderNotes)
                    older = note;
            }
            transaction.commit();
        }
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        app = std::make_unique<AppState>(desktop.platform(*settings, *profile, path));
        auto reloading = app->noteStore()->reloadNotes();
        QCoro::connect(std::move(reloading), app.get(), [] {});
        if (!QTest::qWaitFor([this] { return app->noteStore()->notes().size() == olderNotes + 1; }, 120000))
            qFatal("the notes were not read");
    }
};

// The popup's content made while the library holds the long note, as at the start.
void BM_TrayPopupMade(benchmark::State &state)
{
    Library library(state.range(0));
    for (auto _ : state) {
        StallMonitor monitor;
        const qint64 cpuBefore = threadCpuNs();
        MenuBarMenuView view(*library.app);
        const qint64 idleAt = waitUntilIdle([] { return true; });
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
        monitor.report(state);
    }
}
BENCHMARK(BM_TrayPopupMade)
    ->Arg(0)
    ->Arg(1)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// An older note saved while the popup's content exists: the main thread's CPU time from the
// save until the application is idle again, and its longest stall.
void BM_TrayPopupLibraryChange(benchmark::State &state)
{
    Library library(state.range(0));
    MenuBarMenuView view(*library.app);
    waitUntilIdle([] { return true; });
    int edit = 0;
    for (auto _ : state) {
        library.older.transcriptClean = QStringLiteral("Edited %1").arg(++edit);
        StallMonitor monitor;
        const qint64 cpuBefore = threadCpuNs();
        bool saved = false;
        auto saving = library.app->noteStore()->saveNote(library.older);
        QCoro::connect(std::move(saving), library.app.get(), [&saved] { saved = true; });
        const qint64 idleAt = waitUntilIdle([&saved] { return saved; });
        if (idleAt < 0)
            state.SkipWithError("the save did not end");
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
        monitor.report(state);
    }
}
BENCHMARK(BM_TrayPopupLibraryChange)
    ->Arg(0)
    ->Arg(1)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv);
}
