// The main window over 10,000 stored notes. Goals: opening the window shows the first rows
// of the notes list in under 100 ms; typing one more character of a search refreshes the
// list (filter, rows laid out and painted) in under 16 ms.
// Large libraries (VELLICOT_BENCH_NOTES=100000): the main thread never stalls more than 100 ms
// on opening the window, on the first search keystroke (while the text index is still being
// built), on a save or on a new, deleted or combined note; a save costs the main thread at most
// 100 ms of CPU time in all, until the window is idle again, and a new, deleted or combined note
// at most 300 ms; a save's peak memory is at most 1.2 times the memory before it; a key in the
// notes list (Down, Page Down, End) costs the main thread at most 16 ms; letters typed into
// the notes list cost at most twice what they cost at 1,000 notes.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/views/bench_main_window
//   VELLICOT_BENCH_NOTES=100000 build/bench/views/bench_main_window --benchmark_filter=Large
//   (a library left by an earlier run: VELLICOT_BENCH_DB=<file>, in a folder of its own, which
//   the database makes private as the notes' own folder, never /tmp itself; the whole window on
//   xcb with real fonts: scripts/test-session env QT_QPA_PLATFORM=xcb build/bench/views/bench_main_window)
// The first rows shown after a click on "All Notes" (BM_OpenNotesFirstRows) are painted within
// a frame or two of the click at any library size.
#include "app/AppState.h"
#include "BenchApplication.h"
#include "DictationWords.h"
#include "FakeDesktop.h"
#include "MainThreadLoad.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"
#include "storage/NoteStore.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NotesListView.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/VellicotNotesColumn.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {

const int noteCount = qEnvironmentVariableIsSet("VELLICOT_BENCH_NOTES")
    ? qEnvironmentVariableIntValue("VELLICOT_BENCH_NOTES")
    : 10000;

// Resident and peak resident memory of the process, in MB (Linux).
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Events until the condition holds (or a minute has passed).
bool settleUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The database is filled directly (a set-up step, not what is measured); the window then
// reads it through the note store like the application does.
void fillDatabase(const QString &path)
{
    Database::open(path).reset();
    QRandomGenerator random(7);
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    const NoteCategory categories[] = {NoteCategory::idea, NoteCategory::task, NoteCategory::meeting,
                                       NoteCategory::journal, NoteCategory::reference};
    for (int i = 0; i < noteCount; ++i) {
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime::currentDateTimeUtc().addSecs(-qint64(i) * 600);
        note.durationSeconds = 60 + random.bounded(240);
        if (i % 3 == 0)
            note.title = QStringLiteral("Planning notes %1").arg(i);
        note.transcriptRaw = randomDictation(random, 300);
        note.transcriptClean = randomDictation(random, 300);
        note.category = categories[i % 5];
        NoteRow::save(db, note);
    }
    transaction.commit();
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    FakeDesktop desktop;
    std::unique_ptr<AppState> app;

    Fixture()
    {
        // A library left by an earlier run spares the slow filling (VELLICOT_BENCH_DB=<file>).
        QString path = qEnvironmentVariable("VELLICOT_BENCH_DB");
        if (path.isEmpty())
            path = dir.filePath(QStringLiteral("vellicot.sqlite"));
        if (!QFileInfo::exists(path))
            fillDatabase(path);
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        app = std::make_unique<AppState>(desktop.platform(*settings, *profile, path));
        auto reloading = app->noteStore()->reloadNotes();
        QCoro::connect(std::move(reloading), app.get(), [] {});
        if (!QTest::qWaitFor([this] { return app->noteStore()->notes().size() == noteCount; }, 60000))
            qFatal("the notes were not read");
    }
};

// Made on first use, and gone before the application object is.
std::unique_ptr<Fixture> sharedFixture;

Fixture &fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

// Until the list has painted rows: the view's first layout batch and paint are done.
void settle()
{
    QApplication::processEvents();
}

// Whether a picture holds more than an empty background: a painted row has text and lines.
bool hasInk(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != image.pixel(0, 0);
    }
    return inked > 500;
}

// Notes when each paint of a watched widget began.
class PaintClock : public QObject
{
public:
    explicit PaintClock(const QElapsedTimer &timer)
        : m_timer(timer)
    {
    }
    int paints = 0;
    qint64 lastPaintNs = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastPaintNs = m_timer.nsecsElapsed();
        }
        return false;
    }

private:
    const QElapsedTimer &m_timer;
};

// The window is open on its dashboard; from a click on "All Notes" to the paint that shows the
// first rows on screen (a paint of an empty viewport does not count, however early it comes).
// Over 100,000 notes the later rows are still being laid out then.
void BM_OpenNotesFirstRows(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        MainWindowView view(*f.app, *f.profile, f.desktop.clock);
        view.resize(1100, 720);
        view.show();
        settle();
        QElapsedTimer timer;
        timer.start();
        view.state().selectCategory(std::nullopt);
        const qint64 switched = timer.nsecsElapsed();
        // The notes column is built by the switch; it paints in the turns of the loop after it.
        NotesListView *list = view.notesColumn()->listView();
        PaintClock paints(timer);
        list->viewport()->installEventFilter(&paints);
        // Each new paint is checked by painting the viewport again into a picture.
        int checked = 0;
        qint64 shownNs = -1;
        while (shownNs < 0 && timer.elapsed() < 20000) {
            settle();
            if (paints.paints == checked || !list->isVisible())
                continue;
            checked = paints.paints;
            if (hasInk(list->viewport()->grab().toImage()))
                shownNs = paints.lastPaintNs;
        }
        list->viewport()->removeEventFilter(&paints);
        state.SetIterationTime(std::max<qint64>(shownNs, 0) / 1e9);
        if (shownNs < 0)
            state.SkipWithError("no row shown");
        if (qEnvironmentVariableIsSet("VELLICOT_BENCH_TRACE"))
            qInfo("switched %.1f ms, rows painted %.1f ms", switched / 1e6, shownNs / 1e6);
    }
}
BENCHMARK(BM_OpenNotesFirstRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// From constructing the window to its first picture: the dashboard, the mode a new window
// starts in.
void BM_OpenWindowDashboard(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        MainWindowView view(*f.app, *f.profile, f.desktop.clock);
        const qint64 built = timer.nsecsElapsed();
        view.resize(1100, 720);
        view.show();
        const qint64 shown = timer.nsecsElapsed();
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (qEnvironmentVariableIsSet("VELLICOT_BENCH_TRACE"))
            qInfo("built %lld ms, shown %lld ms, settled %lld ms", built / 1000000, shown / 1000000,
                  timer.nsecsElapsed() / 1000000);
    }
}
BENCHMARK(BM_OpenWindowDashboard)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One more character typed into the search field: filter, rows reset, laid out and painted.
void BM_SearchKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    MainWindowView view(*f.app, *f.profile, f.desktop.clock);
    view.state().selectCategory(std::nullopt);
    view.resize(1100, 720);
    view.show();
    settle();
    // The texts of every note are worked out off the main thread after the window opens.
    if (!QTest::qWaitFor([&view] { return !view.textIndex().isPreparing(); }, 60000))
        state.SkipWithError("the note texts were not worked out");
    const QString typed[] = {QStringLiteral("r"),    QStringLiteral("re"),    QStringLiteral("rev"),
                             QStringLiteral("revi"), QStringLiteral("revie"), QStringLiteral("review")};
    int step = 0;
    for (auto _ : state) {
        const QString &text = typed[step % std::size(typed)];
        ++step;
        QElapsedTimer timer;
        timer.start();
        view.searchField()->setText(text);
        const qint64 filtered = timer.nsecsElapsed();
        settle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (qEnvironmentVariableIsSet("VELLICOT_BENCH_TRACE"))
            qInfo("filtered and reset %.1f ms, painted %.1f ms", filtered / 1e6, timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = double(view.notesColumn()->dateFilteredNotes().size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// A window opened over the whole library: from building it to the notes read, the sidebar
// counted and the text index built, the longest the main thread went without its event loop.
void BM_LargeOpenWindowStall(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        StallMonitor monitor;
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<MainWindowView>(*f.app, *f.profile, f.desktop.clock);
        view->resize(1100, 720);
        view->show();
        settleUntil([&] { return !view->textIndex().isPreparing() && timer.elapsed() > 500; });
        state.SetIterationTime(monitor.longestMs() / 1000.0);
        monitor.report(state);
        state.counters["ready_ms"] = double(timer.elapsed());
    }
}
BENCHMARK(BM_LargeOpenWindowStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The first keystroke of a search in a window just opened, while the text index is still
// being built: the longest main-thread stall until the answer is shown, and when it came.
void BM_LargeFirstKeystrokeStall(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        MainWindowView view(*f.app, *f.profile, f.desktop.clock);
        view.resize(1100, 720);
        view.show();
        QApplication::processEvents();
        const bool indexing = view.textIndex().isPreparing();
        StallMonitor monitor;
        QElapsedTimer timer;
        timer.start();
        view.searchField()->setText(QStringLiteral("b"));
        if (!settleUntil([&] { return !view.isSearching() && view.notesColumn(); }))
            state.SkipWithError("no answer");
        state.SetIterationTime(monitor.longestMs() / 1000.0);
        monitor.report(state);
        state.counters["answer_ms"] = double(timer.elapsed());
        state.counters["rows"] = double(view.filteredNotes().size());
        state.counters["index_building"] = indexing ? 1 : 0;
    }
}
BENCHMARK(BM_LargeFirstKeystrokeStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The window open on the notes list, with every row laid out and every text worked out.
struct OpenList
{
    MainWindowView view;

    explicit OpenList(Fixture &f)
        : view(*f.app, *f.profile, f.desktop.clock)
    {
        view.state().selectCategory(std::nullopt);
        view.resize(1100, 720);
        view.show();
        waitUntilIdle([this] { return ready(); });
    }

    bool ready() const
    {
        const NotesListView *list = view.notesColumn()->listView();
        const QAbstractItemModel *rows = list->model();
        return !view.textIndex().isPreparing() && rows->rowCount() > 0 &&
            list->visualRect(rows->index(rows->rowCount() - 1, 0)).isValid();
    }
};

// One more edit of a note in the middle of the list, saved; true once the store has it.
class Edit
{
public:
    explicit Edit(Fixture &f)
        : m_app(*f.app)
        , m_note(f.app->noteStore()->notes().value(noteCount / 2))
    {
    }

    void save(bool &saved)
    {
        m_note.transcriptClean = QStringLiteral("Edited %1 ").arg(++m_edits) + m_note.transcriptRaw;
        saved = false;
        auto saving = m_app.noteStore()->saveNote(m_note);
        QCoro::connect(std::move(saving), &m_app, [&saved] { saved = true; });
    }

private:
    AppState &m_app;
    Note m_note;
    int m_edits = 0;
};

// One edit saved with the window open on the notes list: the longest main-thread stall from
// the save to its re-read shown, and the peak memory against the memory before it.
void BM_LargeSaveStallAndMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    OpenList open(f);
    Edit edit(f);
    double worstRatio = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        const double before = statusMb("VmRSS:");
        resetPeakMemory();
        StallMonitor monitor;
        bool saved = false;
        edit.save(saved);
        if (waitUntilIdle([&] { return saved && open.ready(); }) < 0)
            state.SkipWithError("the save did not end");
        state.SetIterationTime(monitor.longestMs() / 1000.0);
        monitor.report(state);
        const double peak = statusMb("VmHWM:");
        worstRatio = std::max(worstRatio, peak / before);
        state.counters["rss_before_mb"] = before;
        state.counters["peak_mb"] = peak;
    }
    state.counters["peak_ratio"] = worstRatio;
}
BENCHMARK(BM_LargeSaveStallAndMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One edit saved with the window open on the notes list: all the main thread's CPU time from
// the save until the window is idle again, its list laid out and painted (no stall monitor
// runs, whose own shots would count).
void BM_LargeSaveMainThreadCpu(benchmark::State &state)
{
    Fixture &f = fixture();
    OpenList open(f);
    Edit edit(f);
    for (auto _ : state) {
        const qint64 cpuBefore = threadCpuNs();
        bool saved = false;
        edit.save(saved);
        const qint64 idleAt = waitUntilIdle([&] { return saved && open.ready(); });
        if (idleAt < 0)
            state.SkipWithError("the save did not end");
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
    }
}
BENCHMARK(BM_LargeSaveMainThreadCpu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A change of the library's rows with the window open on the notes list: a new note at the
// top (every dictation), a note deleted from the middle through the column's delete, and two
// notes from the middle combined through the column into a new note at the top. Each is set
// up and undone outside what is measured.
enum class RowChange { newNote, deletion, combination };

class RowChanges
{
public:
    RowChanges(Fixture &f, OpenList &open)
        : m_app(*f.app)
        , m_column(*open.view.notesColumn())
        , m_middle(f.app->noteStore()->notes().value(noteCount / 2))
    {
    }

    // Untimed: what the change needs in place.
    void prepare(RowChange change)
    {
        m_added.clear();
        if (change == RowChange::deletion)
            m_added = {store(middleNote(1))};
        else if (change == RowChange::combination)
            m_added = {store(middleNote(1)), store(middleNote(2))};
        for (const QUuid &id : std::as_const(m_added))
            m_column.toggleSelection(id);
    }

    // Timed: the change itself; `done` turns true once it has ended.
    void run(RowChange change, bool &done)
    {
        done = false;
        const auto finish = [&done] { done = true; };
        switch (change) {
        case RowChange::newNote: {
            Note note = newNote(QDateTime::currentDateTimeUtc());
            m_newest = note.id;
            QCoro::connect(m_app.noteStore()->saveNote(note), &m_app, finish);
            break;
        }
        case RowChange::deletion:
            QCoro::connect(m_column.deleteSelectedNotes(), &m_column, finish);
            break;
        case RowChange::combination:
            QCoro::connect(m_column.combineSelectedNotes(), &m_column, finish);
            break;
        }
    }

    // Untimed: the library back at its size.
    void undo(RowChange change)
    {
        if (change == RowChange::deletion)
            return;
        const QUuid newest = change == RowChange::newNote ? m_newest : m_app.noteStore()->notes().first().id;
        bool deleted = false;
        QCoro::connect(m_app.noteStore()->deleteNote(newest, true), &m_app, [&deleted] { deleted = true; });
        waitUntilIdle([&deleted] { return deleted; });
    }

private:
    static Note newNote(const QDateTime &createdAt)
    {
        static QRandomGenerator random(11);
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = createdAt;
        note.durationSeconds = 90;
        note.transcriptRaw = randomDictation(random, 300);
        note.transcriptClean = randomDictation(random, 300);
        note.category = NoteCategory::idea;
        return note;
    }

    // A note just newer than the one in the middle of the library.
    Note middleNote(int seconds) const { return newNote(m_middle.createdAt.addSecs(seconds)); }

    QUuid store(const Note &note)
    {
        bool saved = false;
        QCoro::connect(m_app.noteStore()->saveNote(note), &m_app, [&saved] { saved = true; });
        waitUntilIdle([&saved] { return saved; });
        return note.id;
    }

    AppState &m_app;
    VellicotNotesColumn &m_column;
    Note m_middle;
    QList<QUuid> m_added;
    QUuid m_newest;
};

// A row change with the window open on the notes list: all the main thread's CPU time from
// the change until the window is idle again (no stall monitor runs, whose own shots would
// count). Goal at 100,000 notes: at most 300 ms.
void BM_LargeRowChangeMainThreadCpu(benchmark::State &state, RowChange change)
{
    Fixture &f = fixture();
    OpenList open(f);
    RowChanges changes(f, open);
    for (auto _ : state) {
        changes.prepare(change);
        const qint64 cpuBefore = threadCpuNs();
        bool done = false;
        changes.run(change, done);
        const qint64 idleAt = waitUntilIdle([&] { return done && open.ready(); });
        if (idleAt < 0)
            state.SkipWithError("the change did not end");
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
        changes.undo(change);
    }
}
BENCHMARK_CAPTURE(BM_LargeRowChangeMainThreadCpu, newNote, RowChange::newNote)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LargeRowChangeMainThreadCpu, deletion, RowChange::deletion)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_LargeRowChangeMainThreadCpu, combination, RowChange::combination)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// The same changes: the longest the main thread went without its event loop, from the change
// until the window is idle again. Goal: at most 100 ms.
void BM_LargeRowChangeStall(benchmark::State &state, RowChange change)
{
    Fixture &f = fixture();
    OpenList open(f);
    RowChanges changes(f, open);
    for (auto _ : state) {
        changes.prepare(change);
        StallMonitor monitor;
        bool done = false;
        changes.run(change, done);
        if (waitUntilIdle([&] { return done && open.ready(); }) < 0)
            state.SkipWithError("the change did not end");
        state.SetIterationTime(monitor.longestMs() / 1000.0);
        monitor.report(state);
        changes.undo(change);
    }
}
BENCHMARK_CAPTURE(BM_LargeRowChangeStall, newNote, RowChange::newNote)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LargeRowChangeStall, deletion, RowChange::deletion)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_LargeRowChangeStall, combination, RowChange::combination)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A key in the notes list with the note in the middle of the library open: the main thread's
// CPU time from the key until the window is idle again, the next note open and its row shown.
// Goal at 100,000 notes: at most 16 ms, a frame, whatever the key.
void BM_LargeListKeyMainThreadCpu(benchmark::State &state, Qt::Key key)
{
    Fixture &f = fixture();
    OpenList open(f);
    NotesListView *list = open.view.notesColumn()->listView();
    const QUuid middle = f.app->noteStore()->notes().value(noteCount / 2).id;
    for (auto _ : state) {
        open.view.state().setSelectedNoteID(middle);
        list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
        waitUntilIdle([] { return true; });
        const qint64 cpuBefore = threadCpuNs();
        QTest::keyClick(list, key);
        const qint64 idleAt = waitUntilIdle([] { return true; });
        if (idleAt < 0)
            state.SkipWithError("the window did not come to rest");
        state.SetIterationTime((idleAt - cpuBefore) / 1e9);
    }
}
BENCHMARK_CAPTURE(BM_LargeListKeyMainThreadCpu, down, Qt::Key_Down)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LargeListKeyMainThreadCpu, pageDown, Qt::Key_PageDown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_LargeListKeyMainThreadCpu, end, Qt::Key_End)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// 150 letters typed into the notes list, the note in the middle of the library open: the main
// thread's CPU time from each letter until the work it queued is done, the note they reach
// open and the list painted. Letters typed quickly that start no title ("zq…"), or "p" typed
// 150 times a moment apart, each opening the next title that starts with it. Goal: at 100,000
// notes at most twice the figure at 1,000 (run with VELLICOT_BENCH_NOTES=1000 and =100000).
// The letters' own work is what counts, not a wait until the window is idle: on these
// machines a thread's CPU clock leaps now and then, asleep or not, by milliseconds that no
// code ran, more the more memory the process holds (some 5 ms every half second at 100,000
// notes, several times that on a busy machine), and a quiet spell broken by a leap counted it
// and all before it. The median is the figure, since a letter can still meet a leap.
enum class Typing { noTitle, titleStart };

// Runs what the letters queued, the title search and the note it opens, and what that posts in
// turn, the layouts and the paint, until nothing is left to run; waits for nothing else. False
// when the titles, sorted on a worker for the first letters, were not ready within a minute.
[[nodiscard]] bool finishTyping(const NotesListView &list)
{
    if (!QTest::qWaitFor([&list] { return !list.isSearchingTitles(); }, 60000))
        return false;
    QAbstractEventDispatcher &events = *QAbstractEventDispatcher::instance();
    while (events.processEvents(QEventLoop::AllEvents)) {
    }
    return true;
}

void BM_ListTypingMainThreadCpu(benchmark::State &state, Typing typing)
{
    constexpr int letters = 150;
    Fixture &f = fixture();
    OpenList open(f);
    NotesListView *list = open.view.notesColumn()->listView();
    const QUuid middle = f.app->noteStore()->notes().value(noteCount / 2).id;
    const QString typed = typing == Typing::titleStart
        ? QStringLiteral("p").repeated(letters)
        : QStringLiteral("zqxjkvw").repeated(letters / 7 + 1).left(letters);
    // Each "p" is a typing of its own: any pause is longer than the interval.
    const int interval = QApplication::keyboardInputInterval();
    if (typing == Typing::titleStart)
        QApplication::setKeyboardInputInterval(0);
    const auto restoreInterval =
        qScopeGuard([interval] { QApplication::setKeyboardInputInterval(interval); });
    // The titles are sorted on a worker when first typed into; that is not the typing.
    list->setFocus();
    QTest::keyClick(list, 'z');
    if (!finishTyping(*list)) {
        state.SkipWithError("the titles were not sorted");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        open.view.state().setSelectedNoteID(middle);
        list->scrollTo(list->currentIndex(), QAbstractItemView::PositionAtCenter);
        list->setFocus();
        waitUntilIdle([] { return true; });
        qint64 cpu = 0;
        const auto type = [&](QStringView letters) {
            const qint64 before = threadCpuNs();
            for (const QChar letter : letters)
                QTest::keyClick(list, letter.toLatin1());
            const bool finished = finishTyping(*list);
            cpu += threadCpuNs() - before;
            return finished;
        };
        bool finished = true;
        if (typing == Typing::noTitle) {
            finished = type(typed);
        } else {
            for (qsizetype at = 0; finished && at < typed.size(); ++at) {
                finished = type(QStringView(typed).mid(at, 1));
                QTest::qWait(2);
            }
        }
        if (!finished) {
            state.SkipWithError("the titles were not sorted");
            break;
        }
        state.SetIterationTime(cpu / 1e9);
        times.push_back(cpu / 1e6);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
}
BENCHMARK_CAPTURE(BM_ListTypingMainThreadCpu, noTitle, Typing::noTitle)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_ListTypingMainThreadCpu, titleStart, Typing::titleStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    return runViewBenchmarks(argc, argv, [] { sharedFixture.reset(); });
}
