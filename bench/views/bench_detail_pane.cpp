// Long notes in the main window, as a user meets them: a two-hour dictation is 100-150 KB of
// text, a merged day of them a megabyte. Each case runs from the click (on the note's row, on
// Edit, on Save) until the window is idle again: laid out, painted, and nothing left to do.
// The window is idle once the main thread has gone quiet with what the case waits for done,
// however long a worker takes to get there. Each case reports the longest time the event loop
// went without a turn ("stall_ms", with the main thread's own work within it, "stall_cpu_ms").
// Goals, in main-thread CPU time (the times reported; "wall_ms" is the time until idle):
// showing a note of 200 KB in at most 150 ms and one of 1 MB in at most 500 ms; entering edit
// mode on a 1 MB note and saving it within 500 ms each; scrolling a long note never takes more
// than 16 ms for a frame (the "max_frame_ms" counter). The original transcript below a long
// note is laid out only when it is scrolled near: BM_ScrollToOriginal tells what that costs.
//
// Notes come in two shapes: short paragraphs of about 600 characters, and long ones of about
// 4,400 with a bullet list now and then; each plain and with rich text. The window is shown at
// 1100x720 and 1400x900 (the "width" argument). Run it on the desktop, with its real fonts:
//   scripts/test-session build/bench/views/bench_detail_pane
// The tray's popup follows every change of the library, as in the application; to see what a
// save costs without it: VELLICOT_BENCH_TRAY=0.
#include "app/AppState.h"
#include "app/MenuBarMenuView.h"
#include "DictationWords.h"
#include "FakeDesktop.h"
#include "MainThreadLoad.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeFileManager.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"
#include "storage/NoteStore.h"
#include "views/detail/CardText.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NotesListModel.h"
#include "views/main/NotesListView.h"
#include "views/main/NoteTextIndex.h"
#include "views/main/VellicotNotesColumn.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

enum Shape : int64_t { shortParagraphs = 0, longParagraphs = 1 };
enum Kind : int64_t { plain = 0, rich = 1 };

// Spoken words with the fillers the clean-up removes. Long paragraphs are followed now and
// then by a bullet list, as the editor writes one.
struct Dictation
{
    QString raw;
    QString clean;
};

Dictation dictation(Shape shape, qsizetype bytes)
{
    QRandomGenerator random(11);
    const qsizetype paragraphLength = shape == longParagraphs ? 4400 : 600;
    Dictation d;
    qsizetype sinceBreak = 0;
    int paragraphs = 0;
    while (d.clean.size() < bytes) {
        const QLatin1StringView word = randomDictationWord(random);
        if (random.bounded(9) == 0)
            d.raw += QStringLiteral("um ");
        d.raw += word + QLatin1Char(' ');
        d.clean += word;
        sinceBreak += word.size() + 1;
        if (sinceBreak <= paragraphLength || !word.endsWith(QLatin1Char('.'))) {
            d.clean += QLatin1Char(' ');
            continue;
        }
        d.clean += QStringLiteral("\n\n");
        sinceBreak = 0;
        if (shape == longParagraphs && ++paragraphs % 3 == 0) {
            for (int item = 0; item < 5; ++item) {
                const QString text = randomDictation(random, 8 + random.bounded(8));
                d.raw += text + QLatin1Char(' ');
                d.clean += QStringLiteral("\u2022 ") + text + QLatin1Char('\n');
            }
            d.clean += QLatin1Char('\n');
        }
    }
    return d;
}

// From an action (a click) until the window is idle again, as waitUntilIdle tells it: the
// main thread's CPU time until its work ended, the wall time until then, and the longest time
// its event loop went without a turn, the action included, with the main thread's own CPU time
// within that time (on a busy machine a stall also holds the time it waited for a core).
// Waiting for a worker or the database thread counts as idle, so `done` names what has to
// have happened.
struct Spent
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    bool settled = false;
    double longestStallMs = 0;
    double longestStallCpuMs = 0;
};

Spent untilIdle(const std::function<void()> &action, const std::function<bool()> &done, int giveUpMs = 120000)
{
    StallMonitor stalls;
    const qint64 cpuBefore = threadCpuNs();
    QElapsedTimer wall;
    wall.start();
    action();
    const qint64 actionNs = wall.nsecsElapsed();
    qint64 wallNs = 0;
    const qint64 idleAt = waitUntilIdle(done, 300, giveUpMs, &wallNs);
    Spent spent;
    spent.settled = idleAt >= 0;
    spent.cpuSeconds = (spent.settled ? idleAt - cpuBefore : threadCpuNs() - cpuBefore) / 1e9;
    spent.wallSeconds = (actionNs + wallNs) / 1e9;
    spent.longestStallMs = stalls.longestMs();
    spent.longestStallCpuMs = stalls.longestBusyMs();
    return spent;
}

void settle(const std::function<bool()> &done = [] { return true; })
{
    waitUntilIdle(done, 100, 30 * 60 * 1000);
}

QSize windowSize(int64_t width)
{
    return width >= 1400 ? QSize(1400, 900) : QSize(1100, 720);
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    FakeDesktop desktop;
    FakeAudioPlayerFactory players;
    FakeFileManager fileManager;
    std::unique_ptr<AppState> app;
    std::unique_ptr<QWidget> trayPopup;
    std::unique_ptr<MainWindowView> window;
    std::map<std::tuple<int64_t, int64_t, int64_t>, Note> notes;
    std::map<std::pair<int64_t, int64_t>, Note> hugeNotes;
    Note ordinary;
    int stored = 0;

    Fixture()
    {
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        app = std::make_unique<AppState>(
            desktop.platform(*settings, *profile, dir.filePath(QStringLiteral("vellicot.sqlite"))));
        // Built and hidden, as the application keeps it: it follows the library all the same.
        if (qgetenv("VELLICOT_BENCH_TRAY") != "0")
            trayPopup = std::make_unique<MenuBarMenuView>(*app);
        QRandomGenerator random(5);
        for (int i = 0; i < 30; ++i) {
            Note note;
            note.transcriptRaw = note.transcriptClean = randomDictation(random, 40 + random.bounded(200));
            ordinary = store(note);
        }
        window = std::make_unique<MainWindowView>(*app, *profile, desktop.clock);
        const DetailMediaSlots media = makeNoteMediaSlots(&players, {&desktop.clipboard, &fileManager});
        window->setDetailPaneFactory(detailPaneFactory(*app, media));
        window->state().selectCategory(std::nullopt);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
        settle();
    }

    // Stored as the newest note.
    Note store(Note note)
    {
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime::currentDateTimeUtc().addSecs(++stored);
        note.durationSeconds = 7200;
        note.category = NoteCategory::meeting;
        bool saved = false;
        auto saving = app->noteStore()->saveNote(note);
        QCoro::connect(std::move(saving), app.get(), [&saved] { saved = true; });
        if (!QTest::qWaitFor([&saved] { return saved; }, 60000))
            qFatal("the note was not stored");
        return note;
    }

    // A stored note of about `kilobytes` KB, plain or with its rich text.
    Note note(int64_t shape, int64_t kind, int64_t kilobytes)
    {
        auto &slot = notes[{shape, kind, kilobytes}];
        if (!slot.id.isNull())
            return slot;
        const Dictation d = dictation(Shape(shape), kilobytes * 1024);
        Note note;
        note.transcriptRaw = d.raw;
        note.transcriptClean = d.clean;
        if (kind == rich)
            note.formattedTranscriptData = RtfWriter::write(RichTextDocument::fromPlainText(
                QString(d.clean).replace(QStringLiteral("\n\n"), QStringLiteral("\n"))));
        slot = store(note);
        settle([this] { return !window->textIndex().isPreparing(); });
        return slot;
    }

    // A stored note of `megabytes` MB, of plain dictated words or mostly of the noise markers of
    // long silences; its display text is one paragraph, as every plain note's is.
    Note hugeNote(int64_t markers, int64_t megabytes)
    {
        auto &slot = hugeNotes[{markers, megabytes}];
        if (!slot.id.isNull())
            return slot;
        QRandomGenerator random(17);
        QString block;
        for (int i = 0; i < 100; ++i) {
            if (markers)
                block += QStringLiteral("[BLANK_AUDIO] ").repeated(19);
            block += randomDictation(random, markers ? 1 : 20) + QLatin1Char(' ');
        }
        Note note;
        note.transcriptRaw = block.repeated(megabytes * 1000 * 1000 / block.size() + 1);
        note.transcriptClean = note.transcriptRaw;
        slot = store(note);
        settle([this] { return !window->textIndex().isPreparing(); });
        return slot;
    }

    void resize(int64_t width)
    {
        const QSize size = windowSize(width);
        if (window->size() == size)
            return;
        window->resize(size);
        settle();
    }

    VellicotDetailPane *pane() const { return static_cast<VellicotDetailPane *>(window->detailPane()); }

    bool shows(const Note &note) const
    {
        const TranscriptCard *card = pane()->transcriptCard();
        return card && card->noteId() == note.id && card->isVisible() && !pane()->isEditing();
    }

    // Shown, and every text in view laid out whole.
    bool showsWhole(const Note &note) const
    {
        if (!shows(note) || pane()->transcriptCard()->isPreparing())
            return false;
        const QList<CardText *> texts = pane()->transcriptCard()->findChildren<CardText *>();
        return std::ranges::none_of(texts, [](const CardText *text) {
            return text->isShowingInTurns() && !text->isWaitingToBeSeen();
        });
    }

    // The press and release on the row's text, where a user clicks.
    void clickRow(const Note &note)
    {
        NotesListView *list = window->notesColumn()->listView();
        const auto *model = static_cast<const NotesListModel *>(list->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->noteAt(row).id != note.id)
                continue;
            const QRect rect = list->visualRect(model->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(rect.center().x() + 40, rect.center().y()));
            return;
        }
        qFatal("the note has no row");
    }

    void scrollToRow(const Note &note)
    {
        NotesListView *list = window->notesColumn()->listView();
        const auto *model = static_cast<const NotesListModel *>(list->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->noteAt(row).id == note.id)
                list->scrollTo(model->index(row, 0));
        }
        settle();
    }

    // Another note is open, and the row of `note` in view.
    void openOther(const Note &note)
    {
        scrollToRow(ordinary);
        clickRow(ordinary);
        settle([&] { return shows(ordinary); });
        scrollToRow(note);
    }

    void open(const Note &note)
    {
        if (shows(note))
            return;
        openOther(note);
        clickRow(note);
        settle([&] { return shows(note); });
    }

    QAbstractButton *headerButton(const QString &name) const
    {
        for (QAbstractButton *button : pane()->findChildren<QAbstractButton *>()) {
            const bool named = button->objectName() == name ||
                button->toolTip().compare(name, Qt::CaseInsensitive) == 0; // the compact row's
            if (button->isVisible() && named)
                return button;
        }
        qFatal("no %s button", qPrintable(name));
        return nullptr;
    }
};

std::unique_ptr<Fixture> sharedFixture;

Fixture &fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void record(benchmark::State &state, const Spent &spent)
{
    state.SetIterationTime(spent.cpuSeconds);
    state.counters["wall_ms"] = spent.wallSeconds * 1e3;
    state.counters["stall_ms"] = spent.longestStallMs;
    state.counters["stall_cpu_ms"] = spent.longestStallCpuMs;
    if (!spent.settled)
        state.SkipWithError("the window did not settle");
}

// From the click on the note's row, with another note open.
void BM_ShowNote(benchmark::State &state)
{
    Fixture &f = fixture();
    f.resize(state.range(3));
    const Note note = f.note(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) {
        f.openOther(note);
        record(state, untilIdle([&] { f.clickRow(note); }, [&] { return f.showsWhole(note); }));
    }
}

// From the click on Edit until the editor shows the note.
void BM_BeginEditing(benchmark::State &state)
{
    Fixture &f = fixture();
    f.resize(state.range(3));
    const Note note = f.note(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) {
        f.open(note);
        QAbstractButton *edit = f.headerButton(QStringLiteral("edit"));
        record(state,
               untilIdle([&] { QTest::mouseClick(edit, Qt::LeftButton); },
                         [&] { return f.pane()->isEditing(); }));
        QTest::mouseClick(f.headerButton(QStringLiteral("cancel")), Qt::LeftButton);
        settle([&] { return f.shows(note); });
    }
}

// One character typed at the end, then from the click on Save until the window shows the
// note again and the library's new state is everywhere.
void BM_TypeAndSave(benchmark::State &state)
{
    Fixture &f = fixture();
    f.resize(state.range(3));
    // A note of its own, the newest: the tray's preview shows it.
    const Note note = f.store(f.note(state.range(0), state.range(1), state.range(2)));
    double typingMax = 0;
    for (auto _ : state) {
        f.open(note);
        QTest::mouseClick(f.headerButton(QStringLiteral("edit")), Qt::LeftButton);
        settle([&] { return f.pane()->isEditing(); });
        NoteEditorView *editor = f.pane()->editForm()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        const Spent typing = untilIdle([&] { QTest::keyClick(editor, Qt::Key_X); }, [] { return true; });
        typingMax = std::max(typingMax, typing.cpuSeconds * 1e3);
        QAbstractButton *save = f.headerButton(QStringLiteral("save"));
        record(state,
               untilIdle([&] { QTest::mouseClick(save, Qt::LeftButton); },
                         [&] { return f.shows(note) && !f.window->textIndex().isPreparing(); }));
    }
    state.counters["typing_ms"] = typingMax;
}

// Frames of a scroll through the note, one wheel step (three lines) each.
void BM_ScrollFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    f.resize(state.range(3));
    f.open(f.note(state.range(0), state.range(1), state.range(2)));
    QScrollArea *scroll = f.pane()->findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(0);
    double maxFrame = 0;
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        const int next = bar->value() + 3 * bar->singleStep() * 20;
        bar->setValue(next > bar->maximum() ? 0 : next);
        scroll->viewport()->repaint();
        QApplication::processEvents();
        const double ms = (threadCpuNs() - start) / 1e6;
        maxFrame = std::max(maxFrame, ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["max_frame_ms"] = maxFrame;
}

// The jump from the top of a freshly opened note to the end of its transcript, where the
// original transcript below it comes into view (and is laid out then), until the window is idle.
void BM_ScrollToOriginal(benchmark::State &state)
{
    Fixture &f = fixture();
    f.resize(state.range(3));
    const Note note = f.note(state.range(0), state.range(1), state.range(2));
    for (auto _ : state) {
        f.openOther(note);
        f.clickRow(note);
        settle([&] { return f.shows(note); });
        auto *original =
            f.pane()->transcriptCard()->findChild<QWidget *>(QStringLiteral("originalTranscript"));
        QScrollArea *scroll = f.pane()->findChild<QScrollArea *>();
        const int top = original->mapTo(scroll->widget(), QPoint(0, 0)).y();
        record(state,
               untilIdle([&] { scroll->verticalScrollBar()->setValue(top - scroll->height() / 2); },
                         [] { return true; }));
    }
}

// A note of megabytes (the "MB" argument), of dictated words or mostly of noise markers, from
// the click on its row until the window is idle, what it shows laid out whole (a note too tall
// to show whole shows the start of its texts). The stall tells how long the window, a click on
// Quit or a termination signal may have to wait. Goal: no stall over 100 ms however long the
// note; a shown note's first lines at once.
void BM_ShowHugeNote(benchmark::State &state)
{
    constexpr int giveUpMs = 30 * 60 * 1000;
    Fixture &f = fixture();
    f.resize(1100);
    const Note note = f.hugeNote(state.range(0), state.range(1));
    for (auto _ : state) {
        f.openOther(note);
        const Spent spent =
            untilIdle([&] { f.clickRow(note); }, [&] { return f.showsWhole(note); }, giveUpMs);
        record(state, spent);
    }
}

void allCases(benchmark::internal::Benchmark *b, std::initializer_list<int64_t> kilobytes)
{
    b->ArgNames({"long", "rich", "KB", "width"});
    for (int64_t width : {1100, 1400}) {
        for (int64_t shape : {shortParagraphs, longParagraphs}) {
            for (int64_t kind : {plain, rich}) {
                for (int64_t kb : kilobytes)
                    b->Args({shape, kind, kb, width});
            }
        }
    }
}

void showSizes(benchmark::internal::Benchmark *b)
{
    allCases(b, {200, 1024});
}

void megabyte(benchmark::internal::Benchmark *b)
{
    allCases(b, {1024});
}

} // namespace

// Medians of five: the machine these run on is often busy with other work.
BENCHMARK(BM_ShowNote)
    ->Apply(showSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_BeginEditing)
    ->Apply(megabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_TypeAndSave)
    ->Apply(megabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ScrollToOriginal)
    ->Apply(megabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ShowHugeNote)
    ->ArgNames({"markers", "MB"})
    ->ArgsProduct({{0, 1}, {1, 5, 50}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_ScrollFrame)->Apply(megabyte)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        qWarning("Not on the desktop (%s): the figures leave out what drawing to the screen costs.",
                 qPrintable(QGuiApplication::platformName()));
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    // A blinking caret would keep the window from ever being idle.
    QApplication::setCursorFlashTime(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sharedFixture.reset();
    benchmark::Shutdown();
    return 0;
}
