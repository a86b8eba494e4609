// The detail pane on long notes: a two-hour dictation is 100-150 KB of text. Goals, in
// main-thread time (the times reported): showing a note of 200 KB in at most 250 ms and one of 1 MB in at
// most 1 s; entering edit mode and saving within the same; scrolling a long note never takes more than 16 ms
// for a frame (the "max_frame_ms" counter). Run offscreen: QT_QPA_PLATFORM=offscreen
// build/bench/views/bench_detail_pane
#include "app/AppState.h"
#include "DictationWords.h"
#include "FakeDesktop.h"
#include "model/Settings.h"
#include "model/UserProfile.h"
#include "services/text/RichTextDocument.h"
#include "services/text/RtfWriter.h"
#include "storage/NoteStore.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/VellicotDetailPane.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>

#include <time.h>

namespace {

enum Kind : int64_t { plain = 0, rich = 1 };

// Spoken words with the fillers the clean-up removes, in paragraphs of about 600 characters.
struct Dictation
{
    QString raw;
    QString clean;
};

Dictation dictation(qsizetype bytes)
{
    QRandomGenerator random(11);
    Dictation d;
    qsizetype sinceBreak = 0;
    while (d.clean.size() < bytes) {
        const QLatin1StringView word = randomDictationWord(random);
        if (random.bounded(9) == 0)
            d.raw += QStringLiteral("um ");
        d.raw += word + QLatin1Char(' ');
        d.clean += word;
        sinceBreak += word.size() + 1;
        if (sinceBreak > 600 && word.endsWith(QLatin1Char('.'))) {
            d.clean += QStringLiteral("\n\n");
            sinceBreak = 0;
        } else {
            d.clean += QLatin1Char(' ');
        }
    }
    return d;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<UserProfile> profile;
    FakeDesktop desktop;
    std::unique_ptr<AppState> app;
    std::unique_ptr<VellicotDetailPane> pane;
    std::map<std::pair<int64_t, int64_t>, Note> notes;

    Fixture()
    {
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("settings.json")));
        profile = std::make_unique<UserProfile>(*settings);
        app = std::make_unique<AppState>(
            desktop.platform(*settings, *profile, dir.filePath(QStringLiteral("vellicot.sqlite"))));
        pane = std::make_unique<VellicotDetailPane>(*app);
        pane->resize(760, 640);
        pane->show();
        QApplication::processEvents();
    }

    // A stored note of about `kilobytes` KB, plain or with its rich text.
    Note note(int64_t kind, int64_t kilobytes)
    {
        auto &slot = notes[{kind, kilobytes}];
        if (!slot.id.isNull())
            return slot;
        const Dictation d = dictation(kilobytes * 1024);
        slot.id = QUuid::createUuid();
        slot.createdAt = QDateTime::currentDateTimeUtc();
        slot.durationSeconds = 7200;
        slot.transcriptRaw = d.raw;
        slot.transcriptClean = d.clean;
        slot.category = NoteCategory::meeting;
        if (kind == rich)
            slot.formattedTranscriptData = RtfWriter::write(RichTextDocument::fromPlainText(
                QString(d.clean).replace(QStringLiteral("\n\n"), QStringLiteral("\n"))));
        bool saved = false;
        auto saving = app->noteStore()->saveNote(slot);
        QCoro::connect(std::move(saving), app.get(), [&saved] { saved = true; });
        if (!QTest::qWaitFor([&saved] { return saved; }, 60000))
            qFatal("the note was not stored");
        return slot;
    }

    // Shows the note and waits until it is laid out and painted.
    void show(const std::optional<Note> &note)
    {
        pane->setNote(note);
        QApplication::processEvents();
        pane->repaint();
    }
};

// Main-thread time: what the window cannot spend on input and painting. The database works
// on a thread of its own meanwhile.
class MainThreadTimer
{
public:
    MainThreadTimer() { restart(); }
    void restart() { m_start = now(); }
    double seconds() const { return now() - m_start; }

private:
    static double now()
    {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
    }

    double m_start = 0;
};

std::unique_ptr<Fixture> sharedFixture;

Fixture &fixture()
{
    if (!sharedFixture)
        sharedFixture = std::make_unique<Fixture>();
    return *sharedFixture;
}

void BM_ShowNote(benchmark::State &state)
{
    Fixture &f = fixture();
    const Note note = f.note(state.range(0), state.range(1));
    for (auto _ : state) {
        f.show(std::nullopt);
        MainThreadTimer timer;
        f.show(note);
        state.SetIterationTime(timer.seconds());
    }
}

void BM_BeginEditing(benchmark::State &state)
{
    Fixture &f = fixture();
    const Note note = f.note(state.range(0), state.range(1));
    f.show(note);
    for (auto _ : state) {
        MainThreadTimer timer;
        f.pane->beginEditing();
        QApplication::processEvents();
        f.pane->repaint();
        state.SetIterationTime(timer.seconds());
        f.pane->cancelEditing();
        QApplication::processEvents();
    }
}

// One character typed at the end, then Save until the pane shows the note again.
void BM_TypeAndSave(benchmark::State &state)
{
    Fixture &f = fixture();
    Note note = f.note(state.range(0), state.range(1));
    f.show(note);
    double typingMax = 0;
    for (auto _ : state) {
        f.pane->beginEditing();
        QApplication::processEvents();
        NoteEditorView *editor = f.pane->editForm()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        MainThreadTimer timer;
        QTest::keyClick(editor, Qt::Key_X);
        QApplication::processEvents();
        typingMax = std::max(typingMax, timer.seconds() * 1e3);
        timer.restart();
        bool saved = false;
        auto saving = f.pane->saveEdits();
        QCoro::connect(std::move(saving), f.app.get(), [&saved] { saved = true; });
        while (!saved)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
        f.pane->repaint();
        state.SetIterationTime(timer.seconds());
    }
    state.counters["typing_ms"] = typingMax;
}

// Frames of a scroll through the note, one wheel step (three lines) each.
void BM_ScrollFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    f.show(f.note(state.range(0), state.range(1)));
    QScrollArea *scroll = f.pane->findChild<QScrollArea *>();
    QScrollBar *bar = scroll->verticalScrollBar();
    bar->setValue(0);
    double maxFrame = 0;
    for (auto _ : state) {
        MainThreadTimer timer;
        const int next = bar->value() + 3 * bar->singleStep() * 20;
        bar->setValue(next > bar->maximum() ? 0 : next);
        scroll->viewport()->repaint();
        QApplication::processEvents();
        const double ms = timer.seconds() * 1e3;
        maxFrame = std::max(maxFrame, ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["max_frame_ms"] = maxFrame;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"rich", "KB"});
    for (int64_t kind : {plain, rich}) {
        for (int64_t kb : {25, 200, 1024})
            b->Args({kind, kb});
    }
}

} // namespace

BENCHMARK(BM_ShowNote)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_BeginEditing)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TypeAndSave)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ScrollFrame)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    sharedFixture.reset();
    benchmark::Shutdown();
    return 0;
}
