#include "FileIdentity.h"
#include "ImageLightness.h"
#include "Sanitizers.h"
#include "services/speech/TestHub.h"
#include "TestPaths.h"
#include "TestPrinters.h"
#include "TrayHost.h"
#include "WaitUntil.h"

#include "services/speech/Transcriber.h"
#include "services/speech/WhisperSpeechEngine.h"
#include "storage/Database.h"
#include "storage/NoteRow.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `filler` on a small disk until the disk is full.
void fillTheDiskWith(const QByteArray &filler)
{
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ::close(fd);
}

bool run(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Presses the keys in the window that has the focus. Sent to a named window that goes at the
// press (a message dismissed, the application quitting), xdotool ends on the error before the
// release, and the key stays held for whatever the next test shows: so a window is activated
// first, in a call of its own.
bool pressKeys(const QStringList &keys)
{
    return run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Real time passes while the event loop keeps running (the paste reads our clipboard).
void pause(int ms)
{
    QTest::qWait(ms);
}

struct StoredNote
{
    QString audioURL;
    QString transcriptRaw;
};

// What the engine itself makes of a recording, with the settings the application uses.
QString transcribeDirectly(const TestHub &hub, const QByteArray &model, const QString &modelFolder,
                           const QString &audioPath)
{
    auto engine = std::make_shared<WhisperSpeechEngine>();
    engine->downloader().setCacheFolder(modelFolder);
    engine->downloader().setEndpoint(hub.endpoint());
    engine->downloader().setPublishedSha1(
        {{QStringLiteral("ggml-small.bin"),
          QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex()}});
    Transcriber transcriber(engine);
    auto loading = transcriber.ensureModelLoaded(TranscriberModelSize::small);
    QCoro::waitFor(loading);
    auto transcribing = transcriber.transcribe(QUrl::fromLocalFile(audioPath), QStringLiteral("auto"), false);
    return QCoro::waitFor(transcribing);
}

// The real vellicot binary on this session's display, microphone and bus, with an empty home
// of its own and a model hub on 127.0.0.1 that serves the engine's small test model.
class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/test-session";
        model = readFile(QString::fromStdString(testpaths::data("engine/ref-model.bin")));
        ASSERT_FALSE(model.isEmpty());
        hub.serve(QStringLiteral("ggml-small.bin"), model);
        speech = home.filePath(QStringLiteral("speech.wav"));
        ASSERT_TRUE(
            run(QStringLiteral("espeak-ng"),
                {QStringLiteral("-w"), speech, QStringLiteral("Hello world. This is a dictation test.")}));

        writeSettings();
    }

    // The settings of a user past the onboarding, with more members when given.
    void writeSettings(const QByteArray &moreMembers = {})
    {
        QDir().mkpath(home.filePath(QStringLiteral("config/Vellicot")));
        QFile settings(home.filePath(QStringLiteral("config/Vellicot/Vellicot.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"onboardingComplete": {"bool": true},
                          "vellicot.transcriptionModel": {"string": "openai_whisper-small"},
                          "vellicot.transcriptionLanguage": {"string": "auto"},
                          "vellicot.autoPaste": {"bool": false})" +
                       (moreMembers.isEmpty() ? QByteArray() : ", " + moreMembers) + "}");
    }

    // The settings moved among the user's other configuration, "dotfiles/Vellicot.json", with
    // a link in their place, and their folder left open to others as an older build left it:
    // whatever a start opens and mends there shows. content: what the file the link names holds.
    void keepSettingsBehindALink(const QByteArray &content)
    {
        QDir().mkpath(home.filePath(QStringLiteral("dotfiles")));
        QFile kept(keptSettings());
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        ASSERT_EQ(kept.write(content), content.size());
        kept.close();
        ASSERT_TRUE(QFile::remove(settingsFile()));
        ASSERT_TRUE(QFile::link(keptSettings(), settingsFile()));
        ASSERT_EQ(::chmod(QFile::encodeName(settingsFolder()).constData(), 0755), 0);
    }

    // The settings' folder, every file in it and what the link names, as they are now.
    QList<FileIdentity> settingsAsTheyAre() const
    {
        QList<FileIdentity> identities{identityOf(settingsFolder()), identityOf(keptSettings())};
        const QFileInfoList entries =
            QDir(settingsFolder())
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
        for (const QFileInfo &entry : entries)
            identities.append(identityOf(entry.filePath()));
        return identities;
    }

    QString settingsFolder() const { return home.filePath(QStringLiteral("config/Vellicot")); }
    QString settingsFile() const { return settingsFolder() + QStringLiteral("/Vellicot.json"); }
    QString keptSettings() const { return home.filePath(QStringLiteral("dotfiles/Vellicot.json")); }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(2000);
        }
        // A failed test shows what the application said on its error output (a warning, a
        // sanitizer's report as it ended), also where the test kept that output for itself.
        if (HasFailure() && app.processChannelMode() == QProcess::SeparateChannels) {
            const QByteArray said = app.readAllStandardError();
            if (!said.isEmpty())
                std::fprintf(stderr, "--- what vellicot said on its error output ---\n%s\n---\n",
                             said.constData());
        }
    }

    QString dataFolder() const { return home.filePath(QStringLiteral("data/Vellicot")); }
    QString modelCache() const { return home.filePath(QStringLiteral("cache/Vellicot/models")); }

    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("HF_ENDPOINT"), hub.endpoint().toString());
        env.insert(
            QStringLiteral("VELLICOT_MODEL_SHA1"),
            QStringLiteral("ggml-small.bin=") +
                QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex()));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // channels: SeparateChannels keeps what the program says on its error output for the test.
    void startApp(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(channels);
        app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
        ASSERT_TRUE(app.waitForStarted());
        // The warm-up fetches the model from the hub once the window is up.
        ASSERT_TRUE(waitUntil(
            [this]() {
                return QFile::exists(modelCache() + QStringLiteral("/openai_whisper-small/ggml-small.bin"));
            },
            30000));
        pause(1000);
    }

    QList<StoredNote> notes() const
    {
        QList<StoredNote> result;
        const QString path = dataFolder() + QStringLiteral("/vellicot.sqlite");
        if (!QFile::exists(path))
            return result;
        try {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000); // the application may be writing
            SQLite::Statement query(db, "SELECT audioURL, transcriptRaw FROM note");
            while (query.executeStep()) {
                result.append({QString::fromStdString(query.getColumn(0).getString()),
                               QString::fromStdString(query.getColumn(1).getString())});
            }
        } catch (const SQLite::Exception &) {
            return {};
        }
        return result;
    }

    // Minimizes the window of the copy that runs, so that the only visible window named
    // "Vellicot" is whatever a later start shows.
    static bool minimizeTheWindow()
    {
        const bool minimized =
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^Vellicot$"), QStringLiteral("windowminimize")});
        pause(500);
        return minimized;
    }

    // Presses Return in the visible window named "Vellicot" (a start's modal message) until
    // the process has ended.
    static bool dismissDialogUntilEnded(QProcess &process)
    {
        return waitUntil(
            [&]() {
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Vellicot$"), QStringLiteral("windowactivate"),
                     QStringLiteral("--sync")},
                    // A message dismissed meanwhile is waited for in vain.
                    5000);
                pressKeys({QStringLiteral("Return")});
                // waitForFinished is false for a process whose end the wait's events took in.
                return process.waitForFinished(300) || process.state() == QProcess::NotRunning;
            },
            15000);
    }

    QStringList recordings() const
    {
        return QDir(dataFolder() + QStringLiteral("/Audio")).entryList(QDir::Files);
    }

    // Presses the shortcut, speaks once the recording runs, presses it again.
    void dictate(const QString &shortcut)
    {
        const qsizetype before = recordings().size();
        ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), shortcut}));
        ASSERT_TRUE(waitUntil([&]() { return recordings().size() > before; }, 5000));
        ASSERT_TRUE(run(QStringLiteral("paplay"), {QStringLiteral("--device=micfeed"), speech}));
        pause(300);
        ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), shortcut}));
    }

    QTemporaryDir home;
    TestHub hub;
    QByteArray model;
    QString speech;
    QProcess app;
};

TEST_F(EndToEnd, ShortcutCaptureStoresTheNoteWithItsAudioAndTheEnginesTranscript)
{
    startApp();
    dictate(QStringLiteral("shift+alt+space"));
    ASSERT_TRUE(waitUntil([this]() { return notes().size() == 1; }, 60000));

    const StoredNote note = notes().first();
    const QString audioPath = QUrl(note.audioURL).toLocalFile();
    EXPECT_TRUE(audioPath.startsWith(dataFolder() + QStringLiteral("/Audio/")));
    ASSERT_TRUE(QFile::exists(audioPath));
    EXPECT_GT(QFileInfo(audioPath).size(), 16000);
    EXPECT_FALSE(note.transcriptRaw.isEmpty());
    EXPECT_EQ(note.transcriptRaw, transcribeDirectly(hub, model, modelCache(), audioPath));
}

TEST_F(EndToEnd, ASecondStartHandsOverToTheRunningOneAndEnds)
{
    startApp();
    ASSERT_TRUE(minimizeTheWindow());

    QProcess second;
    second.setProcessEnvironment(appEnvironment());
    second.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(second.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.state(), QProcess::Running);
    // The running copy brought its window back.
    ASSERT_TRUE(waitUntil(
        []() {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Vellicot$")});
            search.waitForFinished(2000);
            return search.exitCode() == 0;
        },
        5000));
}

// The bus name reaches only copies on the same session bus. A copy on a bus of its own (another
// login, dbus-run-session) must still not open the notes a running copy keeps, whatever became
// of the lock file meanwhile: it says so and ends with a failure status, and the running copy's
// notes stay as they were.
TEST_F(EndToEnd, ASecondCopyOnAnotherBusLeavesTheNotesToTheRunningOne)
{
    startApp();
    const QString database = dataFolder() + QStringLiteral("/vellicot.sqlite");
    {
        SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE);
        db.setBusyTimeout(5000);
        db.exec("INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) VALUES "
                "('AAAAAAAA-0000-4000-8000-000000000001', 5, 'kept', 'kept')");
    }
    const QByteArray before = readFile(database);
    ASSERT_TRUE(minimizeTheWindow());

    const QString lockFile = dataFolder() + QStringLiteral("/vellicot.lock");
    const auto replaceLockFile = [&](const QByteArray &content) {
        QFile replacement(lockFile + QStringLiteral(".replacement"));
        return replacement.open(QIODevice::WriteOnly) && replacement.write(content) == content.size() &&
            replacement.flush() &&
            ::rename(QFile::encodeName(replacement.fileName()).constData(),
                     QFile::encodeName(lockFile).constData()) == 0;
    };
    const QByteArray holder = " (process " + QByteArray::number(app.processId()) + ")";
    const struct
    {
        const char *name;
        std::function<bool()> tamper;
        QByteArray named; // how the refusal names the running copy
    } rows[] = {
        {"as it is", [] { return true; }, holder},
        {"replaced", [&] { return replaceLockFile("not a process id\n"); }, ""},
        // This test runs, but is no Vellicot: the user is not sent to end it.
        {"naming another program", [&] { return replaceLockFile(QByteArray::number(::getpid()) + '\n'); },
         ""},
        {"deleted", [&] { return QFile::remove(lockFile); }, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.tamper());
        QProcess second;
        second.setProcessEnvironment(appEnvironment());
        second.start(QStringLiteral("dbus-run-session"),
                     {QStringLiteral("--"), QString::fromStdString(testpaths::binary("src/app/vellicot"))});
        ASSERT_TRUE(second.waitForStarted());
        const auto endSecond = qScopeGuard([&] {
            second.kill();
            second.waitForFinished(5000);
        });
        ASSERT_TRUE(dismissDialogUntilEnded(second));
        EXPECT_EQ(second.exitCode(), 1);
        const QByteArray said = second.readAllStandardError();
        EXPECT_TRUE(said.contains("another copy of Vellicot" + row.named + " keeps its notes"))
            << said.toStdString();
        EXPECT_EQ(app.state(), QProcess::Running);
        EXPECT_EQ(readFile(database), before);
        EXPECT_EQ(notes().size(), 1);
    }
}

TEST_F(EndToEnd, ADatabaseThatCannotBeOpenedIsExplainedAndEndsTheStart)
{
    QDir().mkpath(dataFolder());
    const QByteArray garbage("this is not a notes database, but it is someone's file");
    QFile damaged(dataFolder() + QStringLiteral("/vellicot.sqlite"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(garbage);
    damaged.close();

    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    // The modal names the problem; dismissing it ends the process with a failure status.
    ASSERT_TRUE(dismissDialogUntilEnded(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_EQ(readFile(damaged.fileName()), garbage);
    EXPECT_FALSE(QFile::exists(modelCache())) << "nothing else started";
}

TEST_F(EndToEnd, QuickDictationPastesIntoAnotherWindowAndStoresNothing)
{
    startApp();
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Paste target"));
    field.resize(600, 40);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Paste target$"),
                     QStringLiteral("windowactivate"), QStringLiteral("--sync")}));
    field.activateWindow();
    field.setFocus();
    pause(300);

    dictate(QStringLiteral("shift+alt+d"));
    ASSERT_TRUE(waitUntil([&]() { return !field.text().isEmpty(); }, 60000)) << "nothing was pasted";
    pause(500);
    EXPECT_TRUE(notes().isEmpty());
    EXPECT_TRUE(recordings().isEmpty()) << "the quick dictation's audio file was kept";
}

// ---- the saved toast, found on the screen and used with the pointer ------------------------

// The saved toast's controls on the screen, left to right, while one shows: the lowest white
// capsule at the bottom of the screen (where the recorder sits at first), cut at the columns
// that are white from its top to its bottom.
QList<QRect> toastControls()
{
    const QRect area(560, 900, 800, 180);
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const auto white = [&](int x, int y) { return shot.pixel(x, y) == qRgb(255, 255, 255); };
    const auto whiteInRow = [&](int y) {
        int count = 0;
        for (int x = 0; x < shot.width(); ++x)
            count += white(x, y) ? 1 : 0;
        return count;
    };
    int bottom = shot.height() - 1;
    while (bottom >= 0 && whiteInRow(bottom) < 200)
        --bottom;
    if (bottom < 0)
        return {};
    int top = bottom;
    while (top > 0 && whiteInRow(top - 1) > 0)
        --top;
    const auto clearColumn = [&](int x) {
        for (int y = top + 3; y <= bottom - 3; ++y) {
            if (!white(x, y))
                return false;
        }
        return true;
    };
    int first = 0;
    while (first < shot.width() && !clearColumn(first))
        ++first;
    int last = shot.width() - 1;
    while (last > first && !clearColumn(last))
        --last;
    QList<QRect> controls;
    int start = -1;
    for (int x = first; x <= last; ++x) {
        if (!clearColumn(x)) {
            if (start < 0)
                start = x;
            continue;
        }
        // Thinner than a control: the divider before the workflow kinds.
        if (start >= 0 && x - start >= 4)
            controls.append(QRect(area.x() + start, area.y() + top, x - start, bottom - top + 1));
        start = -1;
    }
    return controls;
}

// Whether one of the toast's pickers shows: a popup window (outside the window manager's care,
// as tall as a picker) that is not the recorder's panel holding the toast.
bool toastPickerShown(const QRect &toast)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, children[i], &attributes))
                continue;
            const QRect area(attributes.x, attributes.y, attributes.width, attributes.height);
            shown = attributes.override_redirect && attributes.map_state == IsViewable &&
                attributes.height >= 150 && !area.intersects(toast);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

void clickAt(const QPoint &point)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
         QStringLiteral("click"), QStringLiteral("1")});
}

// After a workflow kind is picked on the saved toast, closing its category picker with the
// pointer resting on the toast lets the saved note go after the confirmation time; and a saved
// note that a pick holds for good gives way to the record shortcut.
TEST_F(EndToEnd, TheSavedToastGoesAfterAPickerAndTheShortcutWorksAfterAWorkflowPick)
{
    constexpr int confirmationMs = 3000;
    writeSettings(R"("vellicot.savedConfirmationDuration": {"double": 3})");
    startApp();
    // The pointer away from where the recorder shows.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    // Category, three kinds, copy, camera, undo; the brief button joins once a kind is picked.
    constexpr int controlsBeforeAPick = 7;
    const auto pickReview = [&] {
        QList<QRect> controls;
        EXPECT_TRUE(
            waitUntil([&] { return (controls = toastControls()).size() == controlsBeforeAPick; }, 60000))
            << "the saved toast shows its " << controlsBeforeAPick << " controls: " << controls.size();
        if (controls.size() != controlsBeforeAPick)
            return controls;
        clickAt(controls[1].center());
        EXPECT_TRUE(waitUntil([&] { return (controls = toastControls()).size() == controlsBeforeAPick + 1; }))
            << "the brief button came";
        return controls;
    };

    dictate(QStringLiteral("shift+alt+space"));
    QList<QRect> controls = pickReview();
    ASSERT_EQ(controls.size(), controlsBeforeAPick + 1);
    QGuiApplication::clipboard()->clear();
    clickAt(controls[4].center());
    EXPECT_TRUE(waitUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }))
        << "the brief was copied";
    const QRect toast = controls.first().united(controls.last());
    clickAt(controls[0].center());
    ASSERT_TRUE(waitUntil([&] { return toastPickerShown(toast); })) << "the category picker opened";
    // Escape closes it; the pointer stays on the category chip.
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitUntil([&] { return !toastPickerShown(toast); }));
    EXPECT_TRUE(waitUntil([] { return toastControls().isEmpty(); }, confirmationMs + 5000))
        << "the saved note stayed after the picker closed";

    dictate(QStringLiteral("shift+alt+space"));
    ASSERT_TRUE(waitUntil([this] { return notes().size() == 2; }, 60000));
    ASSERT_EQ(pickReview().size(), controlsBeforeAPick + 1);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    pause(confirmationMs + 1000);
    ASSERT_EQ(toastControls().size(), controlsBeforeAPick + 1) << "the pick holds the saved note";
    dictate(QStringLiteral("shift+alt+space"));
    EXPECT_TRUE(waitUntil([this] { return notes().size() == 3; }, 60000)) << "the shortcut captured again";
}

// ---- a screenshot pick and the record shortcut ---------------------------------------------

// The bottom of the screen, where the recorder shows at first.
QImage recorderArea()
{
    const QRect area(560, 900, 800, 180);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The mean place of the pixels near `colour` in the recorder's area, when there are enough of
// them to be a control rather than a few pixels of an edge.
std::optional<QPoint> centreOfColour(QRgb colour, int minimumPixels, int tolerance)
{
    const QImage shot = recorderArea();
    QPoint sum;
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance) {
                sum += QPoint(x, y);
                ++count;
            }
        }
    }
    if (count < minimumPixels)
        return std::nullopt;
    return sum / count + QPoint(560, 900);
}

// The recording pill's camera: its pale yellow disc on the pill's dark brown.
std::optional<QPoint> pillCamera()
{
    return centreOfColour(qRgb(54, 38, 8), 150, 2);
}

// Whether the notice of a waiting pick shows: the screenshot picker's dark fill, which neither
// the recording pill (a browner one) nor the saved toast has.
bool pickNoticeShown()
{
    return centreOfColour(qRgb(0x1a, 0x12, 0x00), 2000, 0).has_value();
}

// A popup of ours (outside the window manager's care, the size of a picker at least) that does
// not cover `besides`: the picker a button opened.
QRect popupBesides(const QRect &besides)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QRect popup;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && popup.isNull(); ++i) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, children[i], &attributes))
                continue;
            const QRect area(attributes.x, attributes.y, attributes.width, attributes.height);
            if (attributes.override_redirect && attributes.map_state == IsViewable && area.width() >= 150 &&
                area.height() >= 40 && !area.intersects(besides))
                popup = area;
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(display);
    return popup;
}

// Whether another client holds the pointer, as the screenshot tool does while a pick waits.
bool pointerHeldByAPick()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return result == AlreadyGrabbed;
}

bool screenshotToolRuns()
{
    return run(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("maim")});
}

// Opens the screenshot picker with the camera at `camera` and picks "Window", the middle one
// of Screen, Window and Region; true once the pick waits, holding the pointer.
bool startAWindowPick(const QPoint &camera)
{
    clickAt(camera);
    QRect picker;
    if (!waitUntil([&] { return (picker = popupBesides(QRect(camera, QSize(1, 1)))).isValid(); }))
        return false;
    clickAt(picker.center());
    return waitUntil([] { return pointerHeldByAPick(); });
}

// While a pick of a window waits, the record shortcut does on its first press what it always
// does: it starts a recording from the saved toast's pick, and stops one from the pill's pick.
// Each pick says what it waits for until the shortcut ends it.
TEST_F(EndToEnd, TheRecordShortcutStartsAndStopsARecordingWhileAWindowPickWaits)
{
    writeSettings(R"("vellicot.savedConfirmationDuration": {"double": 120})");
    startApp();
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    dictate(QStringLiteral("shift+alt+space"));
    // Category, three kinds, copy, camera, undo.
    QList<QRect> controls;
    ASSERT_TRUE(waitUntil([&] { return (controls = toastControls()).size() == 7; }, 60000))
        << "the saved toast shows";
    ASSERT_TRUE(startAWindowPick(controls[5].center())) << "the toast's camera started a window pick";
    EXPECT_TRUE(waitUntil([] { return pickNoticeShown(); })) << "nothing says the pick waits";

    const qsizetype before = recordings().size();
    ASSERT_TRUE(pressKeys({QStringLiteral("shift+alt+space")}));
    EXPECT_TRUE(waitUntil([&] { return recordings().size() > before; }, 10000))
        << "the first press did not start a recording";
    EXPECT_TRUE(waitUntil([] { return !screenshotToolRuns(); })) << "the pick still waits";
    EXPECT_TRUE(waitUntil([] { return !pickNoticeShown(); })) << "the notice stayed after the pick";
    ASSERT_TRUE(run(QStringLiteral("paplay"), {QStringLiteral("--device=micfeed"), speech}));

    std::optional<QPoint> camera;
    ASSERT_TRUE(waitUntil([&] { return (camera = pillCamera()).has_value(); })) << "the pill shows";
    ASSERT_TRUE(startAWindowPick(*camera)) << "the pill's camera started a window pick";
    EXPECT_TRUE(waitUntil([] { return pickNoticeShown(); })) << "nothing says the pick waits";
    ASSERT_TRUE(pressKeys({QStringLiteral("shift+alt+space")}));
    EXPECT_TRUE(waitUntil([this] { return notes().size() == 2; }, 60000))
        << "the first press did not stop the recording";
    EXPECT_TRUE(waitUntil([] { return !screenshotToolRuns(); })) << "the pick still waits";
}

// The X window of each visible window named "Vellicot".
QStringList vellicotWindowIds()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Vellicot$")});
    search.waitForFinished(3000);
    QStringList ids;
    for (const QByteArray &id : search.readAllStandardOutput().split('\n')) {
        if (!id.trimmed().isEmpty())
            ids.append(QString::fromLatin1(id.trimmed()));
    }
    return ids;
}

// The window's geometry (x, y, width, height) of each visible window named "Vellicot".
QList<QRect> vellicotWindows()
{
    QList<QRect> result;
    for (const QString &id : vellicotWindowIds()) {
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
        geometry.waitForFinished(3000);
        QHash<QByteArray, int> values;
        for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).toInt());
        }
        result.append(
            QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT")));
    }
    return result;
}

// Asks the window manager to close the window, as its title bar's close button does.
bool requestClose(const QString &windowId)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId.toULong();
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // asked for by the user
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XCloseDisplay(display);
    return true;
}

// Whether the window shows past the window manager (override-redirect), as Qt shows a popup.
bool bypassesTheWindowManager(const QString &windowId)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const bool bypasses =
        XGetWindowAttributes(display, windowId.toULong(), &attributes) && attributes.override_redirect;
    XCloseDisplay(display);
    return bypasses;
}

// Whether the window is of the kind the window manager is told it is, a _NET_WM_WINDOW_TYPE.
bool hasWindowType(const QString &windowId, const char *type)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom wanted = XInternAtom(display, type, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, windowId.toULong(), XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0,
                           32, False, XA_ATOM, &actualType, &format, &count, &after, &data) == Success &&
        data) {
        const auto *types = reinterpret_cast<const Atom *>(data);
        found = std::find(types, types + count, wanted) != types + count;
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return found;
}

// The tray's popup while it shows: the application's window named "Vellicot" that shows past
// the window manager, as the popup the application makes of it (its main window is managed)
// and that is no tooltip (the icon's says "Vellicot" too). Empty when none shows.
QString shownTrayPopup()
{
    for (const QString &id : vellicotWindowIds()) {
        if (bypassesTheWindowManager(id) && !hasWindowType(id, "_NET_WM_WINDOW_TYPE_TOOLTIP"))
            return id;
    }
    return {};
}

// Where to click the popup's quit row, from the popup's top left, as the popup shows it: the
// row just below its last divider (a hairline across the whole popup, in another colour than
// the background), in the middle of what that row draws. None while the popup shows no such
// line and row (not painted yet).
std::optional<QPoint> quitRowIn(const QImage &popup)
{
    if (popup.width() < 2 || popup.height() < 2)
        return std::nullopt;
    // Below the quit row the popup shows only its background.
    const QRgb background = popup.pixel(popup.width() / 2, popup.height() - 2);
    const auto drawnAcross = [&](int y) {
        const QRgb first = popup.pixel(0, y);
        if (first == background)
            return false;
        for (int x = 1; x < popup.width(); ++x) {
            if (popup.pixel(x, y) != first)
                return false;
        }
        return true;
    };
    int lastDivider = -1;
    for (int y = 0; y < popup.height(); ++y) {
        if (drawnAcross(y))
            lastDivider = y;
    }
    if (lastDivider < 0)
        return std::nullopt;
    int top = -1;
    int bottom = -1;
    for (int y = lastDivider + 1; y < popup.height(); ++y) {
        for (int x = 0; x < popup.width(); ++x) {
            if (popup.pixel(x, y) != background) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    if (top < 0)
        return std::nullopt;
    return QPoint(popup.width() / 2, (top + bottom) / 2);
}

// A second start reads nothing for repair before it knows whether it runs: handing over to the
// copy that runs, it leaves the settings exactly as they were, here a link to the user's own
// file that a typo (a trailing comma) left unreadable.
TEST_F(EndToEnd, ASecondStartHandsOverWithoutTouchingTheSettings)
{
    startApp();
    ASSERT_TRUE(minimizeTheWindow());
    const QByteArray typo = readFile(settingsFile()).trimmed().chopped(1) + ",}";
    ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(typo));
    const QList<FileIdentity> before = settingsAsTheyAre();

    QProcess second;
    second.setProcessEnvironment(appEnvironment());
    second.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(second.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(settingsAsTheyAre(), before);
    EXPECT_EQ(QFileInfo(settingsFile()).symLinkTarget(), keptSettings());
    EXPECT_EQ(readFile(keptSettings()), typo);
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_TRUE(waitUntil([] { return !vellicotWindowIds().isEmpty(); }, 5000))
        << "the running copy did not show its window";
}

// A picture of the window as it shows now; a null image when none could be taken.
QImage windowPicture(const QString &windowId, const QString &path)
{
    QProcess maim;
    maim.start(QStringLiteral("maim"), {QStringLiteral("-i"), windowId, path});
    if (!maim.waitForFinished(5000) || maim.exitCode() != 0)
        return {};
    return QImage(path);
}

// The first row of the strip that says what went wrong, across the window under its toolbar
// (or at the top of the onboarding): its faint red shows at the window's left edge, where
// nothing else is red; -1 when there is none.
int problemStripTop(const QImage &window)
{
    constexpr int edge = 4;
    constexpr int redAboveBlue = 20;
    constexpr int stripRows = 16;
    const auto reddish = [&window](int y) {
        const QColor colour = window.pixelColor(edge, y);
        return colour.red() - colour.blue() >= redAboveBlue;
    };
    for (int y = 0; y + stripRows < window.height(); ++y) {
        bool band = true;
        for (int row = y; band && row < y + stripRows; ++row)
            band = reddish(row);
        if (band)
            return y;
    }
    return -1;
}

class SettingsEditedByHandWhileItRuns : public EndToEnd, public ::testing::WithParamInterface<bool>
{
protected:
    // The session starts dark, so a pick of the light scheme shows in the window.
    void SetUp() override
    {
        EndToEnd::SetUp();
        writeSettings(R"("appAppearance": {"string": "dark"})");
    }

    QImage picture(const QString &windowId) const
    {
        return windowPicture(windowId, home.filePath(QStringLiteral("window.png")));
    }

    // Opens the settings from the sidebar and picks the light colour scheme, as a user does,
    // in the main window at the size it opens with.
    void chooseTheLightScheme() const
    {
        const QStringList ids = vellicotWindowIds();
        const QList<QRect> windows = vellicotWindows();
        ASSERT_EQ(ids.size(), 1);
        const QString id = ids.first();
        const QSize size = windows.first().size();
        const auto clickAt = [&id](const QPoint &at) {
            ASSERT_TRUE(
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(at.x()),
                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        };
        constexpr int settingsRowX = 64; // the sidebar's last row, "Settings"
        constexpr int settingsRowFromBottom = 21;
        constexpr int lightFromRight = 142; // the colour scheme's "Light", the third card's picker
        constexpr int lightY = 334;
        const QPoint light(size.width() - lightFromRight, lightY);
        const QRect aroundLight(light - QPoint(30, 10), QSize(60, 20));
        const QImage before = picture(id).copy(aroundLight);
        ASSERT_FALSE(before.isNull());
        clickAt({settingsRowX, size.height() - settingsRowFromBottom});
        // The panel is in place once the picker's spot has changed and holds still.
        QImage last = before;
        ASSERT_TRUE(waitUntil([&] {
            const QImage now = picture(id).copy(aroundLight);
            const bool settled = now != before && now == last;
            last = now;
            return settled;
        })) << "the settings panel did not show";
        clickAt(light);
        ASSERT_TRUE(waitUntil([&] { return mostlyLightness(picture(id)) >= 128; }))
            << "the window did not turn light";
    }

    // What the window says of the settings, as a user copies it: three clicks select the
    // strip's paragraph, which X hands over as the primary selection. Waits until it holds
    // part; what the strip held last otherwise.
    QString windowSays(const QString &part) const
    {
        const QStringList ids = vellicotWindowIds();
        if (ids.size() != 1)
            return {};
        QClipboard *clipboard = QGuiApplication::clipboard();
        QString said;
        waitUntil([&] {
            const int top = problemStripTop(picture(ids.first()));
            if (top < 0)
                return false;
            clipboard->clear(QClipboard::Selection);
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), ids.first(), QStringLiteral("40"),
                 QString::number(top + 14), QStringLiteral("click"), QStringLiteral("--repeat"),
                 QStringLiteral("3"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
            waitUntil([&] { return !clipboard->text(QClipboard::Selection).isEmpty(); }, 1000);
            said = clipboard->text(QClipboard::Selection);
            return said.contains(part);
        });
        return said;
    }

    static QJsonObject writtenIn(const QString &file)
    {
        return QJsonDocument::fromJson(readFile(file)).object();
    }

    static QJsonValue stored(const QJsonObject &values, const QString &key, const QString &type)
    {
        return values.value(key).toObject().value(type);
    }
};

// Vellicot runs in the background while the user edits its settings file by hand (an update
// feed is named only there) and leaves a typo in it; then a setting is changed in the window.
// The user's bytes are kept (beside the file, or behind a link where they are) and the
// session's settings are written, where the write replaced the file with that one setting.
TEST_P(SettingsEditedByHandWhileItRuns, KeepTheUsersBytesAndTheSessionsSettings)
{
    const bool behindALink = GetParam();
    if (behindALink) {
        ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(readFile(settingsFile())));
    }
    startApp(QProcess::SeparateChannels);
    const QString edited = behindALink ? keptSettings() : settingsFile();
    const QByteArray typo = R"({"onboardingComplete": {"bool": true},
        "vellicot.userName": {"string": "Ada"},
        "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"},})";
    QFile file(edited);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(typo), typo.size());
    file.close();

    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += app.readAllStandardError();
            return said.contains("changed while Vellicot ran");
        },
        10000))
        << "nothing was written: " << said.toStdString();
    const QString told = windowSays(QStringLiteral("changed while Vellicot ran"));
    EXPECT_TRUE(
        told.contains(QStringLiteral("Your settings file %1 changed while Vellicot ran and could not be "
                                     "read because of a mistake in it.")
                          .arg(settingsFile())))
        << told.toStdString();

    if (behindALink) {
        EXPECT_EQ(readFile(edited), typo);
        EXPECT_EQ(QFileInfo(settingsFile()).symLinkTarget(), keptSettings());
        EXPECT_TRUE(said.contains("is a link to")) << said.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("It is a link to %1").arg(keptSettings())))
            << told.toStdString();
        return;
    }
    const QStringList besides =
        QDir(settingsFolder()).entryList({QStringLiteral("Vellicot.json.unreadable-*")});
    ASSERT_EQ(besides.size(), 1);
    EXPECT_EQ(readFile(settingsFolder() + u'/' + besides.first()), typo);
    EXPECT_TRUE(told.contains(QStringLiteral("It was moved to %1").arg(besides.first())))
        << told.toStdString();
    const QJsonObject written = writtenIn(settingsFile());
    EXPECT_EQ(stored(written, QStringLiteral("appAppearance"), QStringLiteral("string")),
              QStringLiteral("light"));
    EXPECT_TRUE(stored(written, QStringLiteral("onboardingComplete"), QStringLiteral("bool")).toBool())
        << "the next start would show the onboarding again";
    EXPECT_EQ(stored(written, QStringLiteral("vellicot.transcriptionModel"), QStringLiteral("string")),
              QStringLiteral("openai_whisper-small"));
}

// The settings file (or, behind a link, the file it names) is removed while Vellicot runs
// (moved into a dotfiles folder, or by a sync tool); then a setting is changed in the window.
// The session's settings are written whole, where the write held that one setting and the
// next start was a first one; and the window says so.
TEST_P(SettingsEditedByHandWhileItRuns, ARemovedFileGetsTheSessionsSettingsWhole)
{
    const bool behindALink = GetParam();
    if (behindALink) {
        ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(readFile(settingsFile())));
    }
    startApp();
    const QString edited = behindALink ? keptSettings() : settingsFile();
    ASSERT_TRUE(QFile::remove(edited));

    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(edited); })) << "nothing was written";
    const QJsonObject written = writtenIn(edited);
    EXPECT_EQ(stored(written, QStringLiteral("appAppearance"), QStringLiteral("string")),
              QStringLiteral("light"));
    EXPECT_TRUE(stored(written, QStringLiteral("onboardingComplete"), QStringLiteral("bool")).toBool())
        << "the next start would show the onboarding again";
    EXPECT_EQ(stored(written, QStringLiteral("vellicot.transcriptionModel"), QStringLiteral("string")),
              QStringLiteral("openai_whisper-small"));
    EXPECT_FALSE(stored(written, QStringLiteral("vellicot.autoPaste"), QStringLiteral("bool")).toBool(true));
    if (behindALink) {
        EXPECT_EQ(QFileInfo(settingsFile()).symLinkTarget(), keptSettings());
    }
    const QString told = windowSays(QStringLiteral("was removed while Vellicot ran"));
    EXPECT_TRUE(told.contains(QStringLiteral("Your settings file %1").arg(edited))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("was removed while Vellicot ran; this session's settings were "
                                             "written to it again.")))
        << told.toStdString();
}

class SettingsUnreadableAtStart : public SettingsEditedByHandWhileItRuns
{
protected:
    QString temporaryFolder() const { return home.filePath(QStringLiteral("tmp")); }

    // Folders in the temporary folder that hold settings.
    QStringList settingsKeptApart() const
    {
        QStringList found;
        const QFileInfoList entries =
            QDir(temporaryFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (QFileInfo::exists(entry.filePath() + QStringLiteral("/Vellicot.json")))
                found.append(entry.fileName());
        }
        return found;
    }
};

// The user left a typo in the settings file while Vellicot was closed (naming an update feed
// there): the start looks like a first one, the onboarding, and the window says why, naming the
// file and the copy kept, or, behind a link, that the file was left as it is. The settings that
// session keeps apart meanwhile (the name, the feed, the model) are removed when it quits.
TEST_P(SettingsUnreadableAtStart, TheWindowSaysSoAndNothingStaysBehind)
{
    const bool behindALink = GetParam();
    const QByteArray typo = readFile(settingsFile()).trimmed().chopped(1) + ",}";
    if (behindALink) {
        ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(typo));
    } else {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(typo), typo.size());
    }
    ASSERT_TRUE(QDir().mkpath(temporaryFolder()));
    QProcessEnvironment environment = appEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder());
    app.setProcessEnvironment(environment);
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return vellicotWindowIds().size() == 1; }, 15000));

    const QString told = windowSays(QStringLiteral("could not be read"));
    EXPECT_TRUE(
        told.contains(QStringLiteral("Your settings file %1 could not be read because of a mistake in it, "
                                     "so Vellicot started with its default settings.")
                          .arg(settingsFile())))
        << told.toStdString();
    if (behindALink) {
        EXPECT_TRUE(
            told.contains(QStringLiteral("It is a link to %1, which was left as it is").arg(keptSettings())))
            << told.toStdString();
        EXPECT_EQ(readFile(keptSettings()), typo);
        EXPECT_EQ(settingsKeptApart().size(), 1) << "the session keeps its settings apart";
    } else {
        const QStringList kept =
            QDir(settingsFolder()).entryList({QStringLiteral("Vellicot.json.unreadable-*")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(settingsFolder() + u'/' + kept.first()), typo);
        EXPECT_TRUE(told.contains(QStringLiteral("What it held was kept as %1").arg(kept.first())))
            << told.toStdString();
    }

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_EQ(settingsKeptApart(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, SettingsUnreadableAtStart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "behindALink" : "aFileOfItsOwn");
                         });

INSTANTIATE_TEST_SUITE_P(EndToEnd, SettingsEditedByHandWhileItRuns, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "behindALink" : "aFileOfItsOwn");
                         });

// The settings file, or the file it names among the user's other configuration, is on a small
// disk that the user has filled; then the colour scheme is changed in the window, and Vellicot
// quits. The file keeps its bytes, where the write left it empty and the next start was a
// first one, and the window says that the disk is full.
TEST_P(SettingsEditedByHandWhileItRuns, AFullDiskLeavesTheFileAsItWasAndIsSaid)
{
    const bool behindALink = GetParam();
    const QString edited = behindALink ? keptSettings() : settingsFile();
    const QByteArray disk = QFile::encodeName(QFileInfo(edited).absolutePath());
    const QByteArray before = readFile(settingsFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(edited).absolutePath()));
    if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                     << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    const auto unmount = qScopeGuard([&] { ::umount2(disk.constData(), MNT_DETACH); });
    if (behindALink) {
        ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(before));
    } else {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    startApp();
    // What the start wrote there, as the disk fills.
    const QByteArray held = readFile(edited);
    ASSERT_TRUE(held.contains("onboardingComplete"));
    ASSERT_NO_FATAL_FAILURE(fillTheDiskWith(disk + "/filler"));

    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    const QString told = windowSays(QStringLiteral("The disk is full"));
    const QString shownFile = behindALink
        ? QStringLiteral("%1 (linked from %2)").arg(keptSettings(), settingsFile())
        : settingsFile();
    EXPECT_TRUE(
        told.contains(QStringLiteral("The disk is full: your settings could not be saved to %1, which "
                                     "still holds what it held. Free some space on that disk")
                          .arg(shownFile)))
        << told.toStdString();
    EXPECT_TRUE(readFile(edited) == held) << readFile(edited).size() << " bytes";

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(readFile(edited) == held)
        << readFile(edited).size() << " bytes after the write as Vellicot quits";
    if (behindALink) {
        EXPECT_EQ(QFileInfo(settingsFile()).symLinkTarget(), keptSettings());
    }
}

// While Vellicot runs the user leaves a typo in the settings file (naming an update feed there),
// the disk of the file fills, and the colour scheme is changed in the window; then Vellicot
// quits, and starts again once there is room. The file with the typo was moved aside for the
// session's settings, whose write failed: the place stayed empty, the window said only that
// the disk was full ("which still holds what it held"), and the next start was the onboarding
// with nothing said. Now the file goes back in its place, the window says what is wrong with
// it and that the disk is full, and the next start tells its typo. Behind a link the file is
// left as it is, and the session keeps its settings apart.
TEST_P(SettingsEditedByHandWhileItRuns, ATypoAndAFullDiskLeaveTheUsersFileInItsPlace)
{
    const bool behindALink = GetParam();
    const QString edited = behindALink ? keptSettings() : settingsFile();
    const QByteArray disk = QFile::encodeName(QFileInfo(edited).absolutePath());
    const QByteArray before = readFile(settingsFile());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(edited).absolutePath()));
    if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                     << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    const auto unmount = qScopeGuard([&] { ::umount2(disk.constData(), MNT_DETACH); });
    if (behindALink) {
        ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(before));
    } else {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    startApp(QProcess::SeparateChannels);
    const QByteArray typo = readFile(edited).trimmed().chopped(1) +
        R"(, "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"},})";
    {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(typo), typo.size());
    }
    const QByteArray filler = disk + "/filler";
    ASSERT_NO_FATAL_FAILURE(fillTheDiskWith(filler));

    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    const QString told =
        windowSays(behindALink ? QStringLiteral("It is a link to") : QStringLiteral("the disk is full"));
    EXPECT_TRUE(
        told.contains(QStringLiteral("Your settings file %1 changed while Vellicot ran and could not be read "
                                     "because of a mistake in it.")
                          .arg(settingsFile())))
        << told.toStdString();
    if (behindALink) {
        EXPECT_TRUE(
            told.contains(QStringLiteral("It is a link to %1, which was left as it is").arg(keptSettings())))
            << told.toStdString();
    } else {
        EXPECT_TRUE(told.contains(QStringLiteral("the disk is full. Free some space on that disk")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("still holds what it held"))) << told.toStdString();
    }
    EXPECT_TRUE(readFile(edited) == typo) << readFile(edited).size() << " bytes";

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(readFile(edited) == typo) << readFile(edited).size() << " bytes after Vellicot quit";
    EXPECT_EQ(QDir(settingsFolder()).entryList({QStringLiteral("Vellicot.json.unreadable-*")}),
              QStringList());

    ASSERT_EQ(::unlink(filler.constData()), 0);
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return vellicotWindowIds().size() == 1; }, 15000));
    const QString toldNext = windowSays(QStringLiteral("could not be read"));
    EXPECT_TRUE(toldNext.contains(
        QStringLiteral("Your settings file %1 could not be read because of a mistake in it, so "
                       "Vellicot started with its default settings.")
            .arg(settingsFile())))
        << toldNext.toStdString();
}

// The same window, for what concerns a settings file of its own only.
class SettingsWrittenByHand : public SettingsEditedByHandWhileItRuns
{
};

// While Vellicot runs the user leaves a typo in the settings file, the disk fills and the colour
// scheme is changed: the file stays in its place and the window says so. The user makes room and
// quits with no further change: the quit's write sets the file aside for the session's settings,
// and the next start said nothing of it (the copy was named only on the error output). The next
// start says it in the window, naming the copy, and leaves nothing for a later start to tell.
TEST_F(SettingsWrittenByHand, AFileSetAsideAsItQuitsIsToldAtTheNextStart)
{
    const QByteArray disk = QFile::encodeName(settingsFolder());
    const QByteArray before = readFile(settingsFile());
    if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                     << "): a full disk is tested only where mounting a tmpfs is permitted, as root";
    const auto unmount = qScopeGuard([&] { ::umount2(disk.constData(), MNT_DETACH); });
    {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    startApp(QProcess::SeparateChannels);
    const QByteArray typo = readFile(settingsFile()).trimmed().chopped(1) +
        R"(, "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"},})";
    {
        QFile file(settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(typo), typo.size());
    }
    const QByteArray filler = disk + "/filler";
    ASSERT_NO_FATAL_FAILURE(fillTheDiskWith(filler));
    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    ASSERT_TRUE(windowSays(QStringLiteral("the disk is full")).contains(QStringLiteral("the disk is full")));
    ASSERT_TRUE(readFile(settingsFile()) == typo);

    ASSERT_EQ(::unlink(filler.constData()), 0);
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(app.exitCode(), 0);
    const QStringList kept = QDir(settingsFolder()).entryList({QStringLiteral("Vellicot.json.unreadable-*")});
    ASSERT_EQ(kept.size(), 1) << "the quit's write did not set the file aside";
    EXPECT_TRUE(readFile(settingsFolder() + u'/' + kept.first()) == typo);

    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return vellicotWindowIds().size() == 1; }, 15000));
    const QString told = windowSays(QStringLiteral("last ran"));

    EXPECT_TRUE(
        told.contains(QStringLiteral("Your settings file %1 changed while Vellicot last ran and could not "
                                     "be read because of a mistake in it. It was moved to %2 in the same "
                                     "folder as Vellicot quit")
                          .arg(settingsFile(), kept.first())))
        << told.toStdString();
    const QImage shot = picture(vellicotWindowIds().value(0));
    shot.save(QString::fromStdString(testpaths::binary("shots/settings-set-aside-at-quit.png")));
    EXPECT_GE(mostlyLightness(shot), 128) << "the session's light scheme was not written as it quit";

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_FALSE(readFile(settingsFile()).contains("last ran")) << "the next start would tell it again";
}

// The user names an update feed by hand the way most people would, without its type
// ("vellicot.updateFeedURL": "https://..."), and starts Vellicot: the next write deleted the
// line with nothing said. It stays in the file as written, and the window says which key and
// how to write it.
TEST_F(SettingsWrittenByHand, AValueWithoutItsTypeStaysAndIsSaid)
{
    writeSettings(
        R"("appAppearance": {"string": "dark"}, "vellicot.updateFeedURL": "https://example.org/appcast.xml")");
    startApp();
    const QString told = windowSays(QStringLiteral("vellicot.updateFeedURL"));
    EXPECT_TRUE(
        told.contains(QStringLiteral("Your settings file %1 holds a value for \"vellicot.updateFeedURL\" "
                                     "written in a form Vellicot does not read")
                          .arg(settingsFile())))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(
        R"(as "vellicot.updateFeedURL": {"string": "https://example.org/appcast.xml"}, and restart Vellicot.)")))
        << told.toStdString();
    const QString id = vellicotWindowIds().value(0);
    const QImage shot = picture(id);
    shot.save(QString::fromStdString(testpaths::binary("shots/settings-value-without-its-type.png")));
    // The strip is dismissed, as a user who has read it does, so the window is as the clicks expect.
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(shot.width() - 40),
             QString::number(problemStripTop(shot) + 14), QStringLiteral("click"), QStringLiteral("1")}));
    pause(500);

    ASSERT_NO_FATAL_FAILURE(chooseTheLightScheme());
    ASSERT_TRUE(waitUntil([&] {
        return stored(writtenIn(settingsFile()), QStringLiteral("appAppearance"), QStringLiteral("string")) ==
            QStringLiteral("light");
    })) << "nothing was written";
    EXPECT_EQ(writtenIn(settingsFile()).value(QStringLiteral("vellicot.updateFeedURL")),
              QJsonValue(QStringLiteral("https://example.org/appcast.xml")))
        << readFile(settingsFile()).toStdString();
}

struct Refusal
{
    const char *name;
    const char *look;
    // Refused before it holds the data folder, while another process holds it; otherwise by a
    // database that cannot be opened, once it does.
    bool beforeItRuns;
};

using testsupport::PrintTo;

class RefusedStart : public EndToEnd, public ::testing::WithParamInterface<Refusal>
{
};

// A start that cannot go on says why in a message box that wears the chosen appearance, as
// every window of the application does, though it comes before the main window is made. One
// refused before it knows that it runs has only looked at the settings: they stay as they were.
TEST_P(RefusedStart, SaysWhyInTheChosenAppearance)
{
    const Refusal &refusal = GetParam();
    const QString look = QString::fromLatin1(refusal.look);
    QJsonObject values = QJsonDocument::fromJson(readFile(settingsFile())).object();
    values.insert(QStringLiteral("appAppearance"), QJsonObject{{QStringLiteral("string"), look}});
    ASSERT_NO_FATAL_FAILURE(keepSettingsBehindALink(QJsonDocument(values).toJson()));
    const QList<FileIdentity> before = settingsAsTheyAre();
    QDir().mkpath(dataFolder());
    int holder = -1;
    const auto release = qScopeGuard([&] {
        if (holder >= 0)
            ::close(holder);
    });
    if (refusal.beforeItRuns) {
        holder = ::open(QFile::encodeName(dataFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    } else {
        QFile damaged(dataFolder() + QStringLiteral("/vellicot.sqlite"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is not a notes database");
        damaged.close();
    }

    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    // Its own window, pictured: one of an earlier test's process may still be listed on a busy
    // display, and the window manager may still be taking the new one in.
    const QString shot = QString::fromStdString(testpaths::binary("shots/start-refusal-")) +
        QString::fromLatin1(refusal.name) + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QString window;
    QByteArray pictureError;
    ASSERT_TRUE(waitUntil(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(app.processId()), QStringLiteral("--name"),
                          QStringLiteral("^Vellicot$")});
            search.waitForFinished(3000);
            window = QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0).trimmed());
            if (window.isEmpty())
                return false;
            pause(300);
            QProcess maim;
            maim.start(QStringLiteral("maim"), {QStringLiteral("-i"), window, shot});
            maim.waitForFinished(3000);
            pictureError = maim.readAllStandardError();
            return maim.exitStatus() == QProcess::NormalExit && maim.exitCode() == 0;
        },
        testsupport::timeLimit(10000)))
        << "the refusal showed no message that could be pictured: " << pictureError.toStdString();
    const int lightness = mostlyLightness(QImage(shot));
    ASSERT_GE(lightness, 0);
    EXPECT_EQ(lightness < 128, look == u"dark") << "lightness " << lightness;
    ASSERT_TRUE(requestClose(window));
    ASSERT_TRUE(app.waitForFinished(testsupport::timeLimit(10000)));
    EXPECT_EQ(app.exitCode(), 1);
    if (refusal.beforeItRuns) {
        const QByteArray said = app.readAllStandardError();
        EXPECT_TRUE(said.contains("another copy of Vellicot keeps its notes")) << said.toStdString();
        EXPECT_EQ(settingsAsTheyAre(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedStart,
                         ::testing::Values(Refusal{"databaseLight", "light", false},
                                           Refusal{"databaseDark", "dark", false},
                                           Refusal{"dataFolderHeldLight", "light", true},
                                           Refusal{"dataFolderHeldDark", "dark", true}),
                         testsupport::RowTestName());

class Quitting : public EndToEnd
{
protected:
    // A key event sent as the window goes away can leave its keys down on the display, where
    // they would hold modifiers for every later test of the session.
    void TearDown() override
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("q"), QStringLiteral("shift"),
             QStringLiteral("alt"), QStringLiteral("space")});
        EndToEnd::TearDown();
    }

    // The process ends within 2 s of `action` (longer under the sanitizers), or within
    // `withinMs`, on its own, with status 0.
    void expectQuitsAfter(const std::function<void()> &action, int withinMs = 2000)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        // waitForFinished is false for a process that has already ended.
        const bool ended =
            app.waitForFinished(testsupport::timeLimit(withinMs)) || app.state() == QProcess::NotRunning;
        EXPECT_TRUE(ended) << "still running " << timer.elapsed() << " ms later";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }

    void waitForWindow()
    {
        ASSERT_TRUE(waitUntil([] { return !vellicotWindows().isEmpty(); }, 15000));
        pause(500);
    }

    // Opens the tray's popup and clicks its quit row. The icon sits at the right end of trayer's
    // bar once the tray host has embedded it; a click opens the popup under it, and a click on
    // the icon while the popup shows closes it: so the icon is clicked again only when the popup
    // has not come for a good while after the last click (the host had not embedded it yet).
    // The end comes within `withinMs` of the click.
    void quitFromTheTray(int withinMs = 2000)
    {
        QString popup;
        std::optional<QPoint> quitRow;
        QElapsedTimer sinceClick;
        ASSERT_TRUE(waitUntil(
            [&] {
                popup = shownTrayPopup();
                if (popup.isEmpty()) {
                    if (!sinceClick.isValid() || sinceClick.hasExpired(testsupport::timeLimit(5000))) {
                        run(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("1908"), QStringLiteral("16"),
                             QStringLiteral("click"), QStringLiteral("1")});
                        sinceClick.start();
                    }
                    pause(100);
                    return false;
                }
                quitRow = quitRowIn(QGuiApplication::primaryScreen()->grabWindow(popup.toULong()).toImage());
                return quitRow.has_value();
            },
            30000))
            << "the tray's popup did not show its quit row";
        expectQuitsAfter(
            [&] {
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), popup,
                     QString::number(quitRow->x()), QString::number(quitRow->y()), QStringLiteral("click"),
                     QStringLiteral("1")});
            },
            withinMs);
    }
};

TEST_F(Quitting, CtrlQInTheWindowQuitsAndDiscardsARunningRecording)
{
    startApp();
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift+alt+space")}));
    ASSERT_TRUE(waitUntil([&]() { return !recordings().isEmpty(); }, 5000));
    expectQuitsAfter([] {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QStringLiteral("^Vellicot$"), QStringLiteral("windowactivate"), QStringLiteral("--sync")});
        pressKeys({QStringLiteral("ctrl+q")});
    });
    EXPECT_TRUE(recordings().isEmpty()) << "the cut-off recording was left behind";
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(Quitting, TheTrayRowQuits)
{
    QProcess trayer;
    ASSERT_TRUE(startTrayHost(trayer));
    pause(1000);
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    waitForWindow();

    quitFromTheTray();
    trayer.terminate();
    trayer.waitForFinished(3000);
}

TEST_F(Quitting, TheSessionEndingQuitsInOrder)
{
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    waitForWindow();
    expectQuitsAfter([&] { app.terminate(); });
}

// Without a tray host the first close of the window says, in a note, that Vellicot keeps
// running; the note's "Quit Vellicot" (the button after the focused "Keep Running") and Ctrl+Q
// pressed in it end the application.
struct NoteQuit
{
    const char *name;
    QStringList keys;
};

void PrintTo(const NoteQuit &row, std::ostream *out)
{
    *out << row.name;
}

class QuittingFromTheNote : public Quitting, public ::testing::WithParamInterface<NoteQuit>
{
};

TEST_P(QuittingFromTheNote, EndsTheApplication)
{
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    waitForWindow();
    const QStringList windows = vellicotWindowIds();
    ASSERT_EQ(windows.size(), 1);
    ASSERT_TRUE(requestClose(windows.first()));
    QString note;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const QString &id : vellicotWindowIds()) {
                if (!windows.contains(id))
                    note = id;
            }
            return !note.isEmpty();
        },
        10000))
        << "the close showed no note";
    pause(300);
    QDir().mkpath(QString::fromStdString(testpaths::binary("shots")));
    run(QStringLiteral("maim"),
        {QStringLiteral("-i"), note, QString::fromStdString(testpaths::binary("shots/close-note.png"))});
    expectQuitsAfter([&] {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), note});
        pressKeys(GetParam().keys);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, QuittingFromTheNote,
                         ::testing::Values(NoteQuit{"quitButton",
                                                    {QStringLiteral("Tab"), QStringLiteral("space")}},
                                           NoteQuit{"ctrlQ", {QStringLiteral("ctrl+q")}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A library whose newest note is 50 MB long, in one of the shapes a long dictation takes: the
// window opens on its dashboard, which shows the start of that note, and the application
// still answers at once: a termination signal ends it within 2 s.
struct LongNewestNote
{
    const char *name;
    // Repeated until the transcript is 50 MB long.
    QString block;
};

void PrintTo(const LongNewestNote &row, std::ostream *out)
{
    *out << row.name;
}

class QuittingOverALongNote : public Quitting, public ::testing::WithParamInterface<LongNewestNote>
{
protected:
    void writeLibrary()
    {
        constexpr qsizetype noteLength = 50 * 1000 * 1000;
        const QString path = dataFolder() + QStringLiteral("/vellicot.sqlite");
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        Database::open(path).reset();
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        for (int age = 3; age >= 0; --age) {
            Note note;
            note.id = QUuid::createUuid();
            note.createdAt = QDateTime::currentDateTimeUtc().addSecs(-600 * age);
            note.durationSeconds = 3600;
            note.category = NoteCategory::meeting;
            note.transcriptRaw = age > 0
                ? QStringLiteral("An ordinary note about the budget.")
                : GetParam().block.repeated(noteLength / GetParam().block.size() + 1);
            note.transcriptClean = note.transcriptRaw;
            NoteRow::save(db, note);
        }
        transaction.commit();
    }

    // The application started over that library, with its window up and the notes read by now:
    // `window` is its id.
    void startOverLibrary(QString &window)
    {
        writeLibrary();
        app.setProcessEnvironment(appEnvironment());
        app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
        ASSERT_TRUE(app.waitForStarted());
        waitForWindow();
        pause(2000);
        const QStringList windows = vellicotWindowIds();
        ASSERT_FALSE(windows.isEmpty());
        window = windows.first();
    }

    void shoot(const QString &window, const QString &shot)
    {
        QDir().mkpath(QString::fromStdString(testpaths::binary("shots")));
        run(QStringLiteral("maim"),
            {QStringLiteral("-i"), window,
             QString::fromStdString(testpaths::binary("shots/")) + shot +
                 QString::fromLatin1(GetParam().name) + QStringLiteral(".png")});
    }
};

TEST_P(QuittingOverALongNote, TheDashboardOpensAndTheSignalEndsIt)
{
    QString window;
    ASSERT_NO_FATAL_FAILURE(startOverLibrary(window));
    shoot(window, QStringLiteral("long-note-dashboard-"));
    expectQuitsAfter([&] { app.terminate(); });
}

// "All Notes" opens the newest note, the long one, in the detail pane; while the pane works
// through its text, a termination signal still ends the application within 2 s.
TEST_P(QuittingOverALongNote, AllNotesOpensItAndTheSignalEndsIt)
{
    // Where "All Notes" sits in the sidebar, from the window's top left corner.
    const QPoint allNotes(82, 197);
    QString window;
    ASSERT_NO_FATAL_FAILURE(startOverLibrary(window));
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(allNotes.x()),
         QString::number(allNotes.y()), QStringLiteral("click"), QStringLiteral("1")});
    pause(3000);
    shoot(window, QStringLiteral("long-note-all-notes-"));
    expectQuitsAfter([&] { app.terminate(); });
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuittingOverALongNote,
    ::testing::Values(
        LongNewestNote{"plainWords", QStringLiteral("Call the printer about the proofs and the invoice. ")},
        LongNewestNote{"mostlyNoiseMarkers",
                       QStringLiteral("[BLANK_AUDIO] ").repeated(19) + QStringLiteral("Thank you. ")}),
    [](const auto &info) { return std::string(info.param.name); });

// The first start shows the onboarding in a window without a title bar to hold: a drag on its
// background moves it.
TEST_F(EndToEnd, TheOnboardingWindowMovesWhenDraggedByItsBackground)
{
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("config/Vellicot/Vellicot.json"))));
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    QRect before;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<QRect> windows = vellicotWindows();
            before = windows.size() == 1 ? windows.first() : QRect();
            return before.isValid();
        },
        15000));
    pause(500);
    before = vellicotWindows().value(0);
    const QPoint start = before.topLeft() + QPoint(40, 40);
    const QPoint drag(180, 120);
    const auto pointerTo = [](const QPoint &at) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    };
    pointerTo(start);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    // The window manager follows the pointer from when it takes the move over; the pointer
    // keeps stirring at the end of the drag until the window has followed it there.
    int stir = 0;
    const bool followed = waitUntil(
        [&] {
            pointerTo(start + drag + QPoint(++stir % 2, 0));
            const QRect now = vellicotWindows().value(0);
            return now.left() - before.left() >= drag.x() - 1 && now.top() - before.top() >= drag.y() - 1;
        },
        10000);
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(followed) << "the window stayed at " << before.x() << "," << before.y();
}

// Words typed into an edit of "Note 1" and not saved, as the user leaves the edit in the real
// window: combining the note with another, Ctrl+Q, the tray's Quit, closing the window.
// Afterwards the words are stored: in the combined note, or in Note 1. The window minimised
// keeps them too, and Cancel after it takes them back out: Note 1 is as it was. With every
// write of a note taking seconds: Edit pressed right after such a Cancel opens the note as it
// was, and a Save stores what that form shows; words typed while a Save is written show
// nowhere in the window. Edit opened the kept words while they were being put back, and the
// words typed during a Save showed in the form and were dropped with it.
enum class WayOff {
    combine,
    ctrlQ,
    trayQuit,
    closeWindow,
    minimiseThenCancel,
    editRightAfterCancel,
    typingDuringSave,
    searchForTheTypedWords
};

struct EditLeft
{
    const char *name;
    WayOff way;
};

void PrintTo(const EditLeft &row, std::ostream *out)
{
    *out << row.name;
}

// The real window over a library of two notes, "Note 1" and "Note 2".
class NotesInTheWindow : public Quitting
{
protected:
    void TearDown() override
    {
        Quitting::TearDown();
        if (trayer.state() != QProcess::NotRunning) {
            trayer.terminate();
            trayer.waitForFinished(3000);
        }
    }

    // "Note 1" and, a minute later, "Note 2"; each write of a note takes seconds when asked
    // for, as on a busy disk.
    void writeLibrary(bool slowWrites = false)
    {
        const QString path = dataFolder() + QStringLiteral("/vellicot.sqlite");
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        Database::open(path).reset();
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        for (int number : {1, 2}) {
            Note note;
            note.id = QUuid::createUuid();
            note.createdAt = QDateTime::currentDateTimeUtc().addSecs(-3600 + 60 * number);
            note.title = QStringLiteral("Note %1").arg(number);
            note.transcriptRaw = QStringLiteral("The words of note %1.").arg(number);
            note.transcriptClean = note.transcriptRaw;
            NoteRow::save(db, note);
        }
        if (slowWrites) {
            db.exec("CREATE TABLE slowRows (i INTEGER); "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                    "INSERT INTO slowRows SELECT i FROM n; "
                    "CREATE TRIGGER slowWrites AFTER UPDATE ON note BEGIN "
                    "SELECT count(*) FROM slowRows a, slowRows b WHERE a.i + b.i > 0; END");
        }
    }

    // Cleaned transcripts by title, read past the application.
    QHash<QString, QString> storedTexts() const
    {
        QHash<QString, QString> texts;
        try {
            SQLite::Database db((dataFolder() + QStringLiteral("/vellicot.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT title, transcriptClean FROM note");
            while (query.executeStep())
                texts.insert(QString::fromStdString(query.getColumn(0).getString()),
                             QString::fromStdString(query.getColumn(1).getString()));
        } catch (const SQLite::Exception &) {
        }
        return texts;
    }

    // Whether the window shows the colour somewhere in the square of 15 pixels around `at` (a
    // button's fill beside its text), measured from the window's top left corner.
    static bool showsColour(const QString &window, const QPoint &at, const QColor &wanted)
    {
        constexpr int half = 7;
        const QImage shown =
            QGuiApplication::primaryScreen()
                ->grabWindow(window.toULong(), at.x() - half, at.y() - half, 2 * half + 1, 2 * half + 1)
                .toImage();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor colour = shown.pixelColor(x, y);
                if (std::abs(colour.red() - wanted.red()) < 24 &&
                    std::abs(colour.green() - wanted.green()) < 24 &&
                    std::abs(colour.blue() - wanted.blue()) < 24)
                    return true;
            }
        }
        return false;
    }

    static void clickAt(const QString &window, const QPoint &at)
    {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // What the window shows in the square of 31 pixels around `at`.
    static QImage shownAround(const QString &window, const QPoint &at)
    {
        constexpr int half = 15;
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.toULong(), at.x() - half, at.y() - half, 2 * half + 1, 2 * half + 1)
            .toImage();
    }

    // Where the header's buttons are, from the window's top left corner.
    static QPoint editAt(const QSize &size) { return {size.width() - 74, 83}; }
    static QPoint saveAt(const QSize &size) { return {size.width() - 52, 83}; }
    static QPoint cancelAt(const QSize &size) { return {size.width() - 118, 83}; }

    // The window on All Notes, Note 1 open in its edit form. Each step waits for what it shows;
    // the places are those of the window at the size it opens with, light, from its corners.
    void openNoteOneForEditing(QString &window, QSize &size)
    {
        const QColor brandTeal(0x2f, 0x7f, 0x74);
        app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
        ASSERT_TRUE(app.waitForStarted());
        waitForWindow();
        ASSERT_EQ(vellicotWindowIds().size(), 1);
        window = vellicotWindowIds().first();
        size = vellicotWindows().first().size();
        const QPoint allNotes(82, 197);
        const QPoint noteOneRow(300, 272); // the second row: the older note
        const QPoint edit = editAt(size);
        const QPoint save = saveAt(size);
        clickAt(window, allNotes);
        ASSERT_TRUE(waitUntil(
            [&] {
                clickAt(window, noteOneRow);
                clickAt(window, edit);
                return waitUntil([&] { return showsColour(window, save, brandTeal); }, 1000);
            },
            20000))
            << "no edit form";
    }

    // Ticks both notes and opens the combine sheet; its window, and where its "Create Combined
    // Note" is, from the sheet's top left corner, once the button shows.
    QString openCombineSheet(const QString &window, const QSize &size, QPoint &create)
    {
        const QColor brandOrange(0xff, 0x8c, 0x00);
        for (const QPoint tick : {QPoint(252, 183), QPoint(252, 269)}) {
            clickAt(window, tick);
            if (!waitUntil([&] { return showsColour(window, tick, brandOrange); }, 10000)) {
                ADD_FAILURE() << "not ticked";
                return {};
            }
        }
        clickAt(window, QPoint(398, size.height() - 24));
        QString sheet;
        if (!waitUntil(
                [&] {
                    QProcess search;
                    search.start(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Combine notes$")});
                    search.waitForFinished(3000);
                    sheet =
                        QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0).trimmed());
                    return !sheet.isEmpty();
                },
                10000)) {
            ADD_FAILURE() << "no combine sheet";
            return {};
        }
        QProcess geometry;
        geometry.start(QStringLiteral("xdotool"),
                       {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), sheet});
        geometry.waitForFinished(3000);
        QSize sheetSize;
        for (const QByteArray &line : geometry.readAllStandardOutput().split('\n')) {
            if (line.startsWith("WIDTH="))
                sheetSize.setWidth(line.mid(6).toInt());
            if (line.startsWith("HEIGHT="))
                sheetSize.setHeight(line.mid(7).toInt());
        }
        create = QPoint(sheetSize.width() - 114, sheetSize.height() - 39);
        if (!waitUntil([&] { return showsColour(sheet, create, brandOrange); }, 10000)) {
            ADD_FAILURE() << "no Create Combined Note";
            return {};
        }
        return sheet;
    }

    // Ticks both notes and combines them through the sheet.
    void combineBoth(const QString &window, const QSize &size)
    {
        QPoint create;
        const QString sheet = openCombineSheet(window, size, create);
        ASSERT_FALSE(sheet.isEmpty());
        clickAt(sheet, create);
    }

    QProcess trayer;
};

class UnsavedEditInTheWindow : public NotesInTheWindow, public ::testing::WithParamInterface<EditLeft>
{
protected:
    static inline const QString typed = QStringLiteral(" KEEPTYPED");

    // The longest wait for a few slowed writes, one after another, beside busy loops.
    static constexpr int slowWriteMs = 180000;

    static bool writesSlowly(WayOff way)
    {
        return way == WayOff::editRightAfterCancel || way == WayOff::typingDuringSave;
    }

    // Note 1 open in its edit form with the words typed at its end.
    void editNoteOne(QString &window, QSize &size)
    {
        writeLibrary(writesSlowly(GetParam().way));
        if (GetParam().way == WayOff::trayQuit || GetParam().way == WayOff::closeWindow) {
            ASSERT_TRUE(startTrayHost(trayer));
        }
        app.setProcessEnvironment(appEnvironment());
        ASSERT_NO_FATAL_FAILURE(openNoteOneForEditing(window, size));
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End")});
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), typed});
    }

    // The words as xdotool typed them: beside busy loops a key's release can come so late that
    // the display repeats the key.
    static QRegularExpression asTyped(const QString &words)
    {
        QString pattern;
        for (const QChar character : words)
            pattern += QRegularExpression::escape(QString(character)) + QLatin1Char('+');
        return QRegularExpression(pattern);
    }

    // A text that is `text` followed by the typed words, and nothing else.
    static QRegularExpression asTypedAfter(const QString &text, const QString &words)
    {
        return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(text) +
                                  asTyped(words).pattern() + QLatin1Char('$'));
    }

    // The right half of the window, the note and the search field, past the sidebar, where a
    // model still loading turns its spinner.
    static QImage notePicture(const QString &window, const QSize &size)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.toULong(), size.width() / 2, 0, size.width() - size.width() / 2,
                         size.height())
            .toImage();
    }

    // The same once it has stopped changing: two pictures a moment apart are the same.
    static QImage settledNotePicture(const QString &window, const QSize &size)
    {
        QImage settled;
        waitUntil(
            [&] {
                const QImage before = notePicture(window, size);
                pause(200);
                settled = notePicture(window, size);
                return settled == before;
            },
            10000);
        return settled;
    }
};

TEST_P(UnsavedEditInTheWindow, KeepsTheTypedWords)
{
    QString window;
    QSize size;
    ASSERT_NO_FATAL_FAILURE(editNoteOne(window, size));
    switch (GetParam().way) {
    case WayOff::combine:
        ASSERT_NO_FATAL_FAILURE(combineBoth(window, size));
        EXPECT_TRUE(waitUntil([&] { return storedTexts().size() == 1; }, 10000)) << "not combined";
        EXPECT_TRUE(storedTexts().values().value(0).contains(typed))
            << storedTexts().values().value(0).toStdString();
        return;
    case WayOff::ctrlQ:
        expectQuitsAfter([] { pressKeys({QStringLiteral("ctrl+q")}); });
        break;
    case WayOff::trayQuit:
        quitFromTheTray();
        break;
    case WayOff::closeWindow:
        ASSERT_TRUE(requestClose(window));
        break;
    case WayOff::minimiseThenCancel: {
        const QString asOpened = QStringLiteral("The words of note 1.");
        run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        ASSERT_TRUE(
            waitUntil([&] { return storedTexts().value(QStringLiteral("Note 1")).endsWith(typed); }, 10000))
            << "the minimised window did not keep the edit";
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        const QColor brandTeal(0x2f, 0x7f, 0x74);
        const QPoint save(size.width() - 52, 83);
        const QPoint cancel(size.width() - 118, 83);
        ASSERT_TRUE(waitUntil([&] { return showsColour(window, save, brandTeal); }, 10000))
            << "the edit form is not back";
        clickAt(window, cancel);
        EXPECT_TRUE(waitUntil([&] { return !showsColour(window, save, brandTeal); }, 10000))
            << "Cancel left the edit form open";
        EXPECT_TRUE(
            waitUntil([&] { return storedTexts().value(QStringLiteral("Note 1")) == asOpened; }, 10000))
            << storedTexts().value(QStringLiteral("Note 1")).toStdString();
        return;
    }
    case WayOff::editRightAfterCancel: {
        const QString asOpened = QStringLiteral("The words of note 1.");
        const QString typedAfter = QStringLiteral(" AFTERCANCEL");
        const QColor brandTeal(0x2f, 0x7f, 0x74);
        run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        ASSERT_TRUE(
            waitUntil([&] { return storedTexts().value(QStringLiteral("Note 1")).contains(asTyped(typed)); },
                      slowWriteMs))
            << "the minimised window did not keep the edit";
        const QString kept = storedTexts().value(QStringLiteral("Note 1"));
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        ASSERT_TRUE(waitUntil([&] { return showsColour(window, saveAt(size), brandTeal); }, 10000))
            << "the edit form is not back";
        clickAt(window, cancelAt(size));
        ASSERT_TRUE(waitUntil([&] { return !showsColour(window, saveAt(size), brandTeal); }, 10000))
            << "Cancel left the edit form open";
        // Edit again while the words are being taken back out.
        clickAt(window, editAt(size));
        ASSERT_TRUE(waitUntil([&] { return showsColour(window, saveAt(size), brandTeal); }, 10000))
            << "no edit form";
        ASSERT_EQ(storedTexts().value(QStringLiteral("Note 1")), kept)
            << "the words were taken out before Edit was pressed: writes too quick to tell";
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+End")});
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), typedAfter});
        clickAt(window, saveAt(size));
        EXPECT_TRUE(waitUntil(
            [&] {
                return asTypedAfter(asOpened, typedAfter)
                    .match(storedTexts().value(QStringLiteral("Note 1")))
                    .hasMatch();
            },
            slowWriteMs))
            << storedTexts().value(QStringLiteral("Note 1")).toStdString();
        return;
    }
    case WayOff::searchForTheTypedWords: {
        // Ctrl+F and the words just typed, which the stored note lacks: the search leaves the
        // edit open on the note and writes nothing; Cancel leaves the note as it was.
        const QString asOpened = QStringLiteral("The words of note 1.");
        const QColor brandTeal(0x2f, 0x7f, 0x74);
        pressKeys({QStringLiteral("ctrl+f")});
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), typed.trimmed().toLower()});
        pause(1500);
        QDir().mkpath(QString::fromStdString(testpaths::binary("shots")));
        QGuiApplication::primaryScreen()
            ->grabWindow(window.toULong())
            .save(QString::fromStdString(testpaths::binary("shots/e2e-search-while-editing.png")));
        EXPECT_TRUE(showsColour(window, saveAt(size), brandTeal)) << "the search closed the edit form";
        EXPECT_EQ(storedTexts().value(QStringLiteral("Note 1")), asOpened) << "the search wrote the edit";
        clickAt(window, cancelAt(size));
        EXPECT_TRUE(waitUntil([&] { return !showsColour(window, saveAt(size), brandTeal); }, 10000))
            << "Cancel left the edit form open";
        pause(1000);
        EXPECT_EQ(storedTexts().value(QStringLiteral("Note 1")), asOpened);
        return;
    }
    case WayOff::typingDuringSave: {
        const QString asOpened = QStringLiteral("The words of note 1.");
        clickAt(window, saveAt(size));
        const QImage saving = settledNotePicture(window, size);
        run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral(" DURINGSAVE")});
        pause(500);
        const QImage typedMeanwhile = notePicture(window, size);
        ASSERT_EQ(storedTexts().value(QStringLiteral("Note 1")), asOpened)
            << "the Save was written before the typing: writes too quick to tell";
        EXPECT_TRUE(typedMeanwhile == saving)
            << "what was typed during the Save showed in the note or the search field";
        if (typedMeanwhile != saving) {
            QDir().mkpath(QString::fromStdString(testpaths::binary("shots")));
            saving.save(QString::fromStdString(testpaths::binary("shots/typing-during-save-before.png")));
            typedMeanwhile.save(
                QString::fromStdString(testpaths::binary("shots/typing-during-save-after.png")));
        }
        EXPECT_TRUE(waitUntil(
            [&] {
                return asTypedAfter(asOpened, typed)
                    .match(storedTexts().value(QStringLiteral("Note 1")))
                    .hasMatch();
            },
            slowWriteMs))
            << storedTexts().value(QStringLiteral("Note 1")).toStdString();
        return;
    }
    }
    EXPECT_TRUE(
        waitUntil([&] { return storedTexts().value(QStringLiteral("Note 1")).endsWith(typed); }, 10000))
        << storedTexts().value(QStringLiteral("Note 1")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnsavedEditInTheWindow,
    ::testing::Values(EditLeft{"combineWithIt", WayOff::combine}, EditLeft{"ctrlQ", WayOff::ctrlQ},
                      EditLeft{"trayQuit", WayOff::trayQuit}, EditLeft{"closeWindow", WayOff::closeWindow},
                      EditLeft{"minimiseThenCancel", WayOff::minimiseThenCancel},
                      EditLeft{"editRightAfterCancel", WayOff::editRightAfterCancel},
                      EditLeft{"typingDuringSave", WayOff::typingDuringSave},
                      EditLeft{"searchForTheTypedWords", WayOff::searchForTheTypedWords}),
    testsupport::RowTestName());

// The keyboard alone: Ctrl+F puts the cursor in the search, which finds Note 1 and opens it;
// Tab reaches its Edit button, where the focus mark shows; Space opens the edit, and the words
// typed there are saved.
TEST_F(NotesInTheWindow, TheKeyboardAloneFindsAndEditsANote)
{
    const QString typed = QStringLiteral(" BYKEYBOARD");
    const QColor chipFill(0xec, 0xe8, 0xdf);
    const QColor brandTeal(0x2f, 0x7f, 0x74);
    writeLibrary();
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    waitForWindow();
    ASSERT_EQ(vellicotWindowIds().size(), 1);
    const QString window = vellicotWindowIds().first();
    const QSize size = vellicotWindows().first().size();
    const QPoint edit(size.width() - 74, 83);
    const QPoint save(size.width() - 52, 83);
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});

    pressKeys({QStringLiteral("ctrl+f")});
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("note 1")});
    ASSERT_TRUE(waitUntil([&] { return showsColour(window, edit, chipFill); }, 10000))
        << "the search did not open a note";
    pause(500);
    const QImage unmarked = shownAround(window, edit);
    bool reached = false;
    for (int presses = 0; presses < 60 && !reached; ++presses) {
        pressKeys({QStringLiteral("Tab")});
        reached = waitUntil([&] { return shownAround(window, edit) != unmarked; }, 300);
    }
    ASSERT_TRUE(reached) << "Tab never marked the Edit button";
    pressKeys({QStringLiteral("space")});
    ASSERT_TRUE(waitUntil([&] { return showsColour(window, save, brandTeal); }, 10000))
        << "Space on Edit did not open the edit";
    pressKeys({QStringLiteral("ctrl+End")});
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), typed});
    clickAt(window, save);
    EXPECT_TRUE(
        waitUntil([&] { return storedTexts().value(QStringLiteral("Note 1")).endsWith(typed); }, 10000))
        << storedTexts().value(QStringLiteral("Note 1")).toStdString();
    EXPECT_EQ(storedTexts().value(QStringLiteral("Note 2")), QStringLiteral("The words of note 2."));
}

// A pick of a window started from a note's edit form waits, and Vellicot ends: by Ctrl+Q, by a
// termination signal, or killed outright (kill -9). However it ends, the screenshot tool it
// started ends with it, the pointer is free again, and a click afterwards captures nothing;
// no capture folder is left, or, after kill -9, the next start removes it.
enum class PickEnd { ctrlQ, terminationSignal, killed };

struct PickEndRow
{
    const char *name;
    PickEnd end;
};

void PrintTo(const PickEndRow &row, std::ostream *out)
{
    *out << row.name;
}

class APickAsVellicotEnds : public NotesInTheWindow, public ::testing::WithParamInterface<PickEndRow>
{
protected:
    // A tool that outlived a failed test would hold the pointer for every later test.
    void TearDown() override
    {
        for (const qint64 tool : std::as_const(m_tools)) {
            if (toolRuns(tool))
                ::kill(pid_t(tool), SIGKILL);
        }
        NotesInTheWindow::TearDown();
    }

    // Vellicot's own runtime and temporary folders, where its capture folders go: other tests
    // of the session run captures of their own meanwhile.
    QProcessEnvironment pickEnvironment() const
    {
        QProcessEnvironment env = appEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("TMPDIR"), tempFolder());
        return env;
    }
    QString runtimeFolder() const { return home.filePath(QStringLiteral("runtime")); }
    QString tempFolder() const { return home.filePath(QStringLiteral("tmp")); }

    QStringList captureFolders() const
    {
        QStringList folders;
        for (const QString &place : {runtimeFolder(), tempFolder()}) {
            for (const QString &name : QDir(place).entryList({QStringLiteral("vellicot-capture-*")},
                                                             QDir::AllEntries | QDir::Hidden))
                folders.append(place + QLatin1Char('/') + name);
        }
        return folders;
    }

    // What the capture folders hold.
    QStringList captured() const
    {
        QStringList files;
        for (const QString &folder : captureFolders())
            files += QDir(folder).entryList(QDir::Files | QDir::Hidden);
        return files;
    }

    // The screenshot tools among the children of the process.
    static QList<qint64> screenshotToolsOf(qint64 pid)
    {
        QList<qint64> tools;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().split(' ')) {
                if (!child.trimmed().isEmpty() && toolRuns(child.trimmed().toLongLong()))
                    tools.append(child.trimmed().toLongLong());
            }
        }
        return tools;
    }

    // Whether the screenshot tool of that process id still runs (an ended process that nobody
    // has waited for yet counts as ended).
    static bool toolRuns(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        return line.mid(line.indexOf('(') + 1, nameEnd - line.indexOf('(') - 1) == "maim" &&
            line.mid(nameEnd + 2, 1) != "Z";
    }

    // A menu of ours on screen (outside the window manager's care, three rows high at least).
    static QRect shownMenu()
    {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return {};
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        QRect menu;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && menu.isNull(); ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                    attributes.map_state == IsViewable && attributes.width >= 60 && attributes.height >= 60)
                    menu = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
            }
            if (children)
                XFree(children);
        }
        XCloseDisplay(display);
        return menu;
    }

    QList<qint64> m_tools;

    // Opens the edit form's screenshot menu and picks "Window", the middle one of Screen,
    // Window and Region; true once the pick waits, holding the pointer.
    bool startAWindowPickFromTheEditForm(const QString &window)
    {
        // The toolbar's "Add Screenshot", after the formatting tiles at the left of the pane,
        // which begins after the sidebar and the notes column.
        constexpr int paneLeft = 230 + 320;
        clickAt(window, QPoint(paneLeft + 335, 140));
        QRect menu;
        if (!waitUntil([&] { return (menu = shownMenu()).isValid(); }))
            return false;
        ::clickAt(menu.center());
        // The menu holds the pointer too while it shows.
        return waitUntil(
            [&] { return !screenshotToolsOf(app.processId()).isEmpty() && pointerHeldByAPick(); });
    }
};

TEST_P(APickAsVellicotEnds, LeavesNothingRunningAndNothingBehind)
{
    ASSERT_TRUE(QDir().mkpath(runtimeFolder()));
    ASSERT_TRUE(
        QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(tempFolder()));
    writeLibrary();
    app.setProcessEnvironment(pickEnvironment());
    QString window;
    QSize size;
    ASSERT_NO_FATAL_FAILURE(openNoteOneForEditing(window, size));
    ASSERT_TRUE(startAWindowPickFromTheEditForm(window)) << "no window pick began";
    const QList<qint64> tools = m_tools = screenshotToolsOf(app.processId());
    ASSERT_EQ(tools.size(), 1) << "the pick's tool is not Vellicot's";
    ASSERT_EQ(captureFolders().size(), 1);

    switch (GetParam().end) {
    case PickEnd::ctrlQ:
        // The pick leaves the keyboard to the window, where the press was.
        expectQuitsAfter([] { pressKeys({QStringLiteral("ctrl+q")}); });
        break;
    case PickEnd::terminationSignal:
        expectQuitsAfter([&] { app.terminate(); });
        break;
    case PickEnd::killed:
        app.kill();
        ASSERT_TRUE(app.waitForFinished(10000));
        break;
    }
    EXPECT_TRUE(waitUntil([&] { return !toolRuns(tools.first()); })) << "the screenshot tool runs on";
    EXPECT_TRUE(waitUntil([] { return !pointerHeldByAPick(); })) << "the pointer is still held";
    // A click anywhere afterwards is the desktop's.
    ::clickAt(QPoint(960, 540));
    pause(500);
    EXPECT_TRUE(captured().isEmpty()) << "captured after the end: " << captured().join(u' ').toStdString();
    if (GetParam().end != PickEnd::killed) {
        EXPECT_TRUE(captureFolders().isEmpty()) << captureFolders().join(u' ').toStdString();
        return;
    }

    // What a copy killed outright left goes at the next start.
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return captureFolders().isEmpty(); }, 15000))
        << captureFolders().join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, APickAsVellicotEnds,
                         ::testing::Values(PickEndRow{"ctrlQ", PickEnd::ctrlQ},
                                           PickEndRow{"terminationSignal", PickEnd::terminationSignal},
                                           PickEndRow{"killed", PickEnd::killed}),
                         testsupport::RowTestName());

// Vellicot ends at a moment of a combine of Note 1 and Note 2, each with a screenshot: with the
// sheet open, while the screenshots are copied, or while the combine's write runs. However it
// ends it ends within 2 s of the write's end, and leaves the two notes or the combined note,
// never both, and no copy of a screenshot that no note points at; after kill -9 the next start
// removes the copies.
enum class CombineMoment { sheetOpen, copying, writing };
enum class CombineEnd { ctrlQ, trayQuit, terminationSignal, killed };

struct CombineQuitRow
{
    const char *name;
    CombineMoment moment;
    CombineEnd end;
};

void PrintTo(const CombineQuitRow &row, std::ostream *out)
{
    *out << row.name;
}

class AQuitDuringACombine : public NotesInTheWindow, public ::testing::WithParamInterface<CombineQuitRow>
{
protected:
    // The longest wait for the combine's slowed write, beside busy loops.
    static constexpr int slowWriteMs = 180000;
    // A screenshot of 2 GiB takes the copy seconds; a sparse file holds the test's disk back.
    static constexpr qint64 largeScreenshotBytes = qint64(2) << 30;

    QString screenshotsFolder() const { return dataFolder() + QStringLiteral("/screenshots"); }

    // Every file in the screenshots folder.
    QStringList screenshotFiles() const
    {
        return QDir(screenshotsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QStringList combinedCopies() const
    {
        return QDir(screenshotsFolder())
            .entryList({QStringLiteral("*-combined-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    // What the stored notes say of their screenshots, all in one text.
    QString storedScreenshotColumns() const
    {
        QString columns;
        try {
            SQLite::Database db((dataFolder() + QStringLiteral("/vellicot.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT screenshotPaths || screenshotMetadata FROM note");
            while (query.executeStep())
                columns += QString::fromStdString(query.getColumn(0).getString());
        } catch (const SQLite::Exception &) {
        }
        return columns;
    }

    // The two notes, each with a screenshot in Vellicot's folder, Note 1's a large one when
    // `largeScreenshot`. Each deletion of a note takes seconds when `slowWrite`: the combine's
    // write deletes its sources.
    void writeLibraryWithScreenshots(bool largeScreenshot, bool slowWrite)
    {
        ASSERT_NO_FATAL_FAILURE(writeLibrary());
        ASSERT_TRUE(QDir().mkpath(screenshotsFolder()));
        SQLite::Database db((dataFolder() + QStringLiteral("/vellicot.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE);
        for (const Note &stored : NoteRow::fetchAll(db)) {
            Note note = stored;
            const QString path = screenshotsFolder() + QLatin1Char('/') +
                note.id.toString(QUuid::WithoutBraces) + QStringLiteral("-0.png");
            if (largeScreenshot && note.title.value_or(QString()) == QStringLiteral("Note 1")) {
                QFile large(path);
                ASSERT_TRUE(large.open(QIODevice::WriteOnly));
                ASSERT_TRUE(large.resize(largeScreenshotBytes));
            } else {
                QImage image(64, 48, QImage::Format_RGB32);
                image.fill(Qt::darkCyan);
                ASSERT_TRUE(image.save(path));
            }
            NoteScreenshot screenshot;
            screenshot.id = QUuid::createUuid();
            screenshot.noteID = note.id;
            screenshot.imageURL = QUrl::fromLocalFile(path);
            screenshot.timestamp = 1;
            note.screenshots = {screenshot};
            NoteRow::save(db, note);
        }
        if (slowWrite) {
            db.exec("CREATE TABLE slowRows (i INTEGER); "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                    "INSERT INTO slowRows SELECT i FROM n; "
                    "CREATE TRIGGER slowDeletes AFTER DELETE ON note BEGIN "
                    "SELECT count(*) FROM slowRows a, slowRows b WHERE a.i + b.i > 0; END");
        }
    }

    // Ends Vellicot the row's way, once the combine is at the row's moment.
    void endTheRowsWay(const QString &sheet)
    {
        switch (GetParam().end) {
        case CombineEnd::ctrlQ:
            // Where the user last clicked: the sheet.
            run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheet});
            pressKeys({QStringLiteral("ctrl+q")});
            break;
        case CombineEnd::trayQuit:
            break; // quitFromTheTray() waits for the end itself
        case CombineEnd::terminationSignal:
            app.terminate();
            break;
        case CombineEnd::killed:
            app.kill();
            break;
        }
    }
};

TEST_P(AQuitDuringACombine, EndsItAndLeavesTheNotesOnceWithNoStrayCopy)
{
    const CombineQuitRow &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(writeLibraryWithScreenshots(row.moment == CombineMoment::copying,
                                                        row.moment == CombineMoment::writing));
    const QStringList sourceScreenshots = screenshotFiles();
    ASSERT_EQ(sourceScreenshots.size(), 2);
    if (row.end == CombineEnd::trayQuit) {
        ASSERT_TRUE(startTrayHost(trayer));
    }
    app.setProcessEnvironment(appEnvironment());
    app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
    ASSERT_TRUE(app.waitForStarted());
    waitForWindow();
    ASSERT_EQ(vellicotWindowIds().size(), 1);
    const QString window = vellicotWindowIds().first();
    const QSize size = vellicotWindows().first().size();
    clickAt(window, QPoint(82, 197)); // All Notes
    QPoint create;
    const QString sheet = openCombineSheet(window, size, create);
    ASSERT_FALSE(sheet.isEmpty());

    if (row.moment != CombineMoment::sheetOpen) {
        clickAt(sheet, create);
        if (row.moment == CombineMoment::copying) {
            // A file beside the two screenshots: the copy of the large one has begun.
            ASSERT_TRUE(waitUntil([&] { return screenshotFiles().size() > 2; }, 20000))
                << "the copy did not begin";
        } else {
            // The copies are made at once; the write after them takes seconds.
            ASSERT_TRUE(waitUntil([&] { return combinedCopies().size() == 2; }, 20000)) << "no copies";
            pause(300);
            ASSERT_EQ(storedTexts().size(), 2) << "the write was over already: writes too quick to tell";
        }
    }

    QElapsedTimer sinceTheEnd;
    sinceTheEnd.start();
    if (row.end == CombineEnd::trayQuit) {
        // The end waits for the write; it must not wait for more.
        quitFromTheTray(row.moment == CombineMoment::writing ? slowWriteMs : 2000);
    } else if (row.moment == CombineMoment::writing) {
        // The end waits for the write; it must not wait for more.
        endTheRowsWay(sheet);
        EXPECT_TRUE(waitUntil([&] { return app.state() == QProcess::NotRunning; }, slowWriteMs))
            << "still running " << sinceTheEnd.elapsed() << " ms later";
        EXPECT_EQ(app.exitCode(), 0);
    } else if (row.end == CombineEnd::killed) {
        endTheRowsWay(sheet);
        ASSERT_TRUE(app.waitForFinished(10000));
    } else {
        expectQuitsAfter([&] { endTheRowsWay(sheet); });
    }
    if (row.end == CombineEnd::killed) {
        // What the copy killed outright left goes at the next start, and nothing else.
        app.start(QString::fromStdString(testpaths::binary("src/app/vellicot")), {});
        ASSERT_TRUE(app.waitForStarted());
        EXPECT_TRUE(waitUntil([&] { return screenshotFiles() == sourceScreenshots; }, 15000))
            << screenshotFiles().join(u' ').toStdString();
        return;
    }
    const QHash<QString, QString> texts = storedTexts();
    const bool combined = texts.size() == 1;
    if (row.moment == CombineMoment::writing && combined) {
        const QString text = texts.values().first();
        EXPECT_TRUE(text.contains(QStringLiteral("The words of note 1.")) &&
                    text.contains(QStringLiteral("The words of note 2.")))
            << text.toStdString();
        const QString pointedAt = storedScreenshotColumns();
        const QStringList copies = combinedCopies();
        EXPECT_EQ(copies.size(), 2);
        for (const QString &copy : copies)
            EXPECT_TRUE(pointedAt.contains(copy)) << "no note points at " << copy.toStdString();
        // The sources' own screenshots went with them.
        EXPECT_EQ(screenshotFiles().size(), copies.size()) << screenshotFiles().join(u' ').toStdString();
    } else {
        EXPECT_EQ(texts.keys().size(), 2);
        EXPECT_EQ(texts.value(QStringLiteral("Note 1")), QStringLiteral("The words of note 1."));
        EXPECT_EQ(texts.value(QStringLiteral("Note 2")), QStringLiteral("The words of note 2."));
        EXPECT_EQ(screenshotFiles(), sourceScreenshots)
            << "left: " << screenshotFiles().join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AQuitDuringACombine,
    ::testing::Values(CombineQuitRow{"sheetOpenCtrlQ", CombineMoment::sheetOpen, CombineEnd::ctrlQ},
                      CombineQuitRow{"copyingCtrlQ", CombineMoment::copying, CombineEnd::ctrlQ},
                      CombineQuitRow{"copyingTerminationSignal", CombineMoment::copying,
                                     CombineEnd::terminationSignal},
                      CombineQuitRow{"copyingKilled", CombineMoment::copying, CombineEnd::killed},
                      CombineQuitRow{"writingCtrlQ", CombineMoment::writing, CombineEnd::ctrlQ},
                      CombineQuitRow{"writingTrayQuit", CombineMoment::writing, CombineEnd::trayQuit}),
    testsupport::RowTestName());

// Stock xterm has no Ctrl+Shift+V: it pastes with Shift+Insert, from the PRIMARY selection.
TEST_F(EndToEnd, QuickDictationPastesIntoXterm)
{
    startApp();
    const QString typed = home.filePath(QStringLiteral("typed.txt"));
    QProcess xterm;
    // Without line editing the shell's cat writes each pasted byte at once.
    xterm.start(QStringLiteral("xterm"),
                {QStringLiteral("-T"), QStringLiteral("Paste terminal"), QStringLiteral("-e"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("stty -icanon; exec cat > \"$0\""), typed});
    ASSERT_TRUE(xterm.waitForStarted());
    const auto closeTerminal = qScopeGuard([&] {
        xterm.terminate();
        if (!xterm.waitForFinished(3000))
            xterm.kill();
    });
    ASSERT_TRUE(waitUntil(
        [&]() {
            return run(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--name"),
                        QStringLiteral("^Paste terminal$"), QStringLiteral("windowactivate"),
                        QStringLiteral("--sync")});
        },
        10000));
    pause(500);

    dictate(QStringLiteral("shift+alt+d"));
    ASSERT_TRUE(waitUntil([&]() { return !readFile(typed).isEmpty(); }, 60000)) << "nothing was pasted";
    pause(1000);
    // The dictation stays on the clipboard (nothing was there before) and is what the terminal got.
    const QString dictated = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    ASSERT_FALSE(dictated.isEmpty());
    EXPECT_EQ(QString::fromUtf8(readFile(typed)).trimmed().toStdString(), dictated.trimmed().toStdString());
}

} // namespace
