// Save-and-reload and first-load times of the note store on 10,000 realistic notes.
// Goals: saveNote with its full re-read under 50 ms, the first load under 150 ms, one core
// (run with `taskset -c 0`). Also the start-up quick check of the file.
#include "DictationWords.h"
#include "model/Note.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"
#include "storage/NoteStore.h"
#include "storage/QuickCheck.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

constexpr int noteCount = 10000;

// The work runs on the database thread, so the time reported is the process's CPU time
// (both threads), which a busy shared machine distorts far less than wall time; the wall
// time is reported beside it as a counter.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class Stopwatch
{
public:
    void start()
    {
        m_cpu = processCpuSeconds();
        m_wall = std::chrono::steady_clock::now();
    }
    void stop(benchmark::State &state)
    {
        state.SetIterationTime(processCpuSeconds() - m_cpu);
        m_wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
        ++m_count;
    }
    void report(benchmark::State &state) const
    {
        state.counters["wall_ms"] = m_count ? 1000.0 * m_wallTotal / m_count : 0;
    }

private:
    double m_cpu = 0;
    std::chrono::steady_clock::time_point m_wall;
    double m_wallTotal = 0;
    int m_count = 0;
};

template<typename T>
void run(QCoro::Task<T> &&task)
{
    bool done = false;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = body();
    if (!done)
        loop.exec();
}

Note realisticNote(QRandomGenerator &random, int index)
{
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 + qint64(index) * 600, Qt::UTC);
    note.durationSeconds = 60 + random.bounded(240);
    const QString folder = QStringLiteral("/home/user/.local/share/Vellicot");
    note.audioURL = QUrl::fromLocalFile(folder + QStringLiteral("/Audio/") +
                                        note.id.toString(QUuid::WithoutBraces) + QStringLiteral(".caf"));
    if (index % 3 == 0)
        note.title = QStringLiteral("Planning notes %1").arg(index);
    note.transcriptRaw = randomDictation(random, 300);
    note.transcriptClean = randomDictation(random, 300);
    note.category = NoteCategory::meeting;
    note.categoryConfidence = 0.62f;
    note.captureContext = CaptureContext::writing;
    note.templateId = QUuid::createUuid();
    for (int s = 0; s < 2; ++s) {
        note.screenshots.append(
            {QUuid::createUuid(), note.id,
             QUrl::fromLocalFile(
                 folder +
                 QStringLiteral("/screenshots/%1-%2.png").arg(note.id.toString(QUuid::WithoutBraces)).arg(s)),
             12.5 * (s + 1)});
    }
    note.sourceRecordings.append({QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("Earlier take"),
                                  note.createdAt.addSecs(-3600), 95, *note.audioURL,
                                  randomDictation(random, 40)});
    return note;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    Note sample;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("Vellicot/vellicot.sqlite"));
        // A database left by an earlier run (VELLICOT_BENCH_KEEP) skips the slow set-up.
        if (const QString reuse = qEnvironmentVariable("VELLICOT_BENCH_DB"); !reuse.isEmpty()) {
            path = reuse;
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            sample = NoteRow::fetchAll(db).value(noteCount / 2);
            return;
        }
        // For profiling the file with other tools.
        if (qEnvironmentVariableIsSet("VELLICOT_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            qInfo("database: %s", qPrintable(path));
        }
        Database::open(path).reset();
        QRandomGenerator random(7);
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        for (int i = 0; i < noteCount; ++i) {
            Note note = realisticNote(random, i);
            NoteRow::save(db, note);
            if (i == noteCount / 2)
                sample = note;
        }
        transaction.commit();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// Opening an up-to-date file: its header, schema and migration records (the full page check
// runs only before migrations would write).
void BM_OpenDatabase(benchmark::State &state)
{
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        auto database = Database::open(fixture().path);
        watch.stop(state);
        database.reset();
    }
    watch.report(state);
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->UseManualTime();

// The first read of every note on a connection just opened.
void BM_FirstLoad(benchmark::State &state)
{
    Stopwatch watch;
    for (auto _ : state) {
        auto database = Database::open(fixture().path);
        NoteStore store(database);
        watch.start();
        run(store.reloadNotes());
        watch.stop(state);
        if (store.notes().size() != noteCount)
            state.SkipWithError("wrong note count");
    }
    watch.report(state);
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->UseManualTime();

// SQLite's quick check of the whole file, as it runs in the background at every start (on a
// connection of its own, beside the first load). Wall time is what matters here: the check
// delays the first write, never the first window.
void BM_QuickCheck(benchmark::State &state)
{
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        const std::optional<QString> damage = QuickCheck::damageOf(fixture().path);
        watch.stop(state);
        if (damage)
            state.SkipWithError("the file is damaged");
    }
    watch.report(state);
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SaveNoteAndReload(benchmark::State &state)
{
    auto database = Database::open(fixture().path);
    NoteStore store(database);
    run(store.reloadNotes());
    Note note = fixture().sample;
    int edit = 0;
    Stopwatch watch;
    for (auto _ : state) {
        note.transcriptClean = QStringLiteral("Edited %1 ").arg(++edit) + fixture().sample.transcriptClean;
        watch.start();
        run(store.saveNote(note));
        watch.stop(state);
    }
    watch.report(state);
    if (store.notes().size() != noteCount)
        state.SkipWithError("wrong note count");
}
BENCHMARK(BM_SaveNoteAndReload)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
