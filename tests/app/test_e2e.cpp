#include "Sanitizers.h"
#include "services/speech/TestHub.h"
#include "TestPaths.h"
#include "TrayHost.h"
#include "WaitUntil.h"

#include "services/speech/Transcriber.h"
#include "services/speech/WhisperSpeechEngine.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool run(const QString &program, const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

        QDir().mkpath(home.filePath(QStringLiteral("config/Vellicot")));
        QFile settings(home.filePath(QStringLiteral("config/Vellicot/Vellicot.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"onboardingComplete": {"bool": true},
                          "vellicot.transcriptionModel": {"string": "openai_whisper-small"},
                          "vellicot.transcriptionLanguage": {"string": "auto"},
                          "vellicot.autoPaste": {"bool": false}})");
    }

    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(2000);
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

    void startApp()
    {
        app.setProcessEnvironment(appEnvironment());
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Vellicot$"), QStringLiteral("windowminimize")}));
    pause(500);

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
    ASSERT_TRUE(waitUntil(
        [this]() {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^Vellicot$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QStringLiteral("key"), QStringLiteral("Return")});
            return app.waitForFinished(300);
        },
        15000));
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

// The window's geometry (x, y, width, height) of each visible window named "Vellicot".
QList<QRect> vellicotWindows()
{
    QList<QRect> result;
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Vellicot$")});
    search.waitForFinished(3000);
    for (const QByteArray &id : search.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        QProcess geometry;
        geometry.start(
            QStringLiteral("xdotool"),
            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(id)});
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

    // The process ends within 2 s of `action` (longer under the sanitizers), on its own, with
    // status 0.
    void expectQuitsAfter(const std::function<void()> &action)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        // waitForFinished is false for a process that has already ended.
        const bool ended =
            app.waitForFinished(testsupport::timeLimit(2000)) || app.state() == QProcess::NotRunning;
        EXPECT_TRUE(ended) << "still running " << timer.elapsed() << " ms later";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
    }

    void waitForWindow()
    {
        ASSERT_TRUE(waitUntil([] { return !vellicotWindows().isEmpty(); }, 15000));
        pause(500);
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
             QStringLiteral("^Vellicot$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             QStringLiteral("key"), QStringLiteral("ctrl+q")});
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

    // The icon sits at the right end of trayer's bar once the tray host has embedded it; a
    // click opens the popup under it.
    QRect popup;
    ASSERT_TRUE(waitUntil(
        [&] {
            run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("1908"), QStringLiteral("16"),
                 QStringLiteral("click"), QStringLiteral("1")});
            return waitUntil(
                [&] {
                    for (const QRect &window : vellicotWindows()) {
                        if (window.size() == QSize(280, 380))
                            popup = window;
                    }
                    return popup.isValid();
                },
                700);
        },
        15000));
    // With no notes and synthetic input available: header, divider, the two recording rows,
    // divider, the open row, divider, then the quit row.
    constexpr int quitRowCentre = 177;
    expectQuitsAfter([&] {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(popup.center().x()),
             QString::number(popup.top() + quitRowCentre), QStringLiteral("click"), QStringLiteral("1")});
    });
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
