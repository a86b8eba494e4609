#include "platform/process/MaimScreenCaptureTool.h"

#include "platform/KeyGrabber.h"

#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds noTimeLimit{0};
constexpr KeyBinding escapeKey{53, 0};
constexpr int stopWaitMs = 2000;
constexpr int parentGoneExitCode = 127;

// Runs in the tool's process between the fork and the start of maim. The kernel kills the tool
// when the thread that started it ends, which is the application's main thread: so a pick never
// outlives the application, however it ends (kill -9, a crash), holding the pointer and
// capturing the next click. A parent that went before the request took hold is seen here.
void endWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(parentGoneExitCode);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(stopWaitMs);
}

} // namespace

// One capture under way. The capture waits in turn for its process to leave the state
// `leaving`; it is resumed once it has, once its time limit has passed or once endAll has
// ended it.
struct MaimScreenCaptureTool::Run
{
    quint64 id = 0;
    QProcess *process = nullptr;
    bool pick = false;
    bool cancelled = false; // given up by the user's way out: no image and nothing to report
    bool ended = false;     // ended with the application: no image
    bool limitPassed = false;
    QProcess::ProcessState leaving = QProcess::NotRunning;
    std::coroutine_handle<> waiting;

    bool ready() const { return ended || limitPassed || process->state() != leaving; }
};

// Suspends a capture until its run is ready.
struct MaimScreenCaptureTool::RunReady
{
    Run *run;

    bool await_ready() const { return run->ready(); }
    void await_suspend(std::coroutine_handle<> capture) const { run->waiting = capture; }
    void await_resume() const { }
};

MaimScreenCaptureTool::MaimScreenCaptureTool(QString program, KeyGrabber *escapeGrabber)
    : m_program(std::move(program))
    , m_escapeGrabber(escapeGrabber)
    , m_wakeContext(std::make_unique<QObject>())
{
}

MaimScreenCaptureTool::~MaimScreenCaptureTool()
{
    // The captures still under way are not resumed: what awaits them may be gone already.
    stopProcesses();
    holdEscape(false);
}

void MaimScreenCaptureTool::holdEscape(bool held)
{
    if (!held)
        m_escapeHeld = false;
    if (!m_escapeGrabber || held == bool(m_escapePressed))
        return;
    if (!held) {
        QObject::disconnect(m_escapePressed);
        m_escapePressed = {};
        m_escapeGrabber->ungrab(escapeKey);
        return;
    }
    // Taken by another program: that program gets Escape, and a right click still gives up.
    if (m_escapeGrabber->grab(escapeKey) != KeyGrabber::GrabResult::Grabbed)
        return;
    m_escapeHeld = true;
    m_escapePressed = QObject::connect(m_escapeGrabber, &KeyGrabber::pressed, m_escapeGrabber,
                                       [this](const KeyBinding &binding) {
                                           if (binding == escapeKey)
                                               cancelSelection();
                                       });
}

void MaimScreenCaptureTool::cancelSelection()
{
    for (Run *run : std::as_const(m_runs)) {
        if (run->pick && !run->cancelled) {
            run->cancelled = true;
            run->process->terminate();
        }
    }
}

void MaimScreenCaptureTool::endAll()
{
    const QList<quint64> ids = stopProcesses();
    // Each resumed capture ends and leaves the list: look each up afresh.
    for (quint64 id : ids)
        wake(id);
}

QList<quint64> MaimScreenCaptureTool::stopProcesses()
{
    QList<quint64> ids;
    for (Run *run : std::as_const(m_runs)) {
        run->ended = true;
        ids.append(run->id);
    }
    for (quint64 id : std::as_const(ids)) {
        if (Run *run = findRun(id))
            stop(*run->process);
    }
    return ids;
}

MaimScreenCaptureTool::Run *MaimScreenCaptureTool::findRun(quint64 id) const
{
    const auto found =
        std::find_if(m_runs.begin(), m_runs.end(), [id](const Run *run) { return run->id == id; });
    return found == m_runs.end() ? nullptr : *found;
}

void MaimScreenCaptureTool::wake(quint64 id)
{
    Run *run = findRun(id);
    if (!run || !run->waiting || !run->ready())
        return;
    std::exchange(run->waiting, {}).resume();
}

void MaimScreenCaptureTool::wakeLater(quint64 id)
{
    QMetaObject::invokeMethod(
        m_wakeContext.get(), [this, id] { wake(id); }, Qt::QueuedConnection);
}

void MaimScreenCaptureTool::setFullScreenTimeLimit(std::chrono::milliseconds limit)
{
    m_fullScreenLimit = limit;
}

void MaimScreenCaptureTool::setInteractiveTimeLimit(std::chrono::milliseconds limit)
{
    m_interactiveLimit = limit;
}

QStringList MaimScreenCaptureTool::arguments(Selection selection, const QString &outputPath)
{
    // -u: no pointer in the picture; -q: no chatter about compositors on stderr.
    QStringList args{QStringLiteral("-u"), QStringLiteral("-q"), QStringLiteral("--format=png")};
    switch (selection) {
    case Selection::fullScreen:
        break;
    case Selection::window:
        // A tolerance this large turns every press into a click, and a click selects the
        // window under the pointer.
        args << QStringLiteral("-s") << QStringLiteral("--nokeyboard")
             << QStringLiteral("--tolerance=9999999");
        break;
    case Selection::region:
        args << QStringLiteral("-s") << QStringLiteral("--nokeyboard");
        break;
    }
    // "--" keeps a path that starts with a dash from being read as an option.
    args << QStringLiteral("--") << outputPath;
    return args;
}

QCoro::Task<ScreenCaptureTool::Outcome> MaimScreenCaptureTool::capture(Selection selection,
                                                                       QString outputPath)
{
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(arguments(selection, outputPath));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { endWithParent(parent); });

    Run run;
    run.id = m_nextRunId++;
    run.process = &process;
    run.pick = selection != Selection::fullScreen;
    m_runs.append(&run);
    // Before the start, so that whether Escape gives the pick up is known at once.
    if (run.pick)
        holdEscape(true);
    QObject::connect(&process, &QProcess::stateChanged, m_wakeContext.get(),
                     [this, id = run.id] { wakeLater(id); });

    auto running = runProcess(run);
    const Outcome outcome = co_await running;

    m_runs.removeOne(&run);
    if (std::none_of(m_runs.begin(), m_runs.end(), [](const Run *other) { return other->pick; }))
        holdEscape(false);
    co_return outcome;
}

QCoro::Task<ScreenCaptureTool::Outcome> MaimScreenCaptureTool::runProcess(Run &run)
{
    Outcome outcome;
    QProcess &process = *run.process;
    // Wait for the start by signal: a program that cannot be started must fail at once,
    // not after a start-up timeout.
    process.start();
    run.leaving = QProcess::Starting;
    co_await RunReady{&run};
    if (run.ended) {
        // Ended with the application: it ran, and gives no image.
        stop(process);
        outcome.launched = true;
        co_return outcome;
    }
    if (process.error() == QProcess::FailedToStart) {
        outcome.errorText = process.errorString();
        co_return outcome;
    }
    outcome.launched = true;

    if (process.state() != QProcess::NotRunning) {
        QTimer limit;
        const auto limitTime = run.pick ? m_interactiveLimit : m_fullScreenLimit;
        if (limitTime > noTimeLimit) {
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, m_wakeContext.get(), [this, id = run.id] {
                if (Run *timed = findRun(id)) {
                    timed->limitPassed = true;
                    wakeLater(id);
                }
            });
            limit.start(limitTime);
        }
        run.leaving = QProcess::Running;
        co_await RunReady{&run};
        if (run.cancelled || run.ended) {
            // Given up, as by Escape, or ended with the application: no image.
            stop(process);
            co_return outcome;
        }
        if (process.state() != QProcess::NotRunning) {
            outcome.timedOut = true;
            outcome.errorText = QStringLiteral("The screenshot tool did not finish in time.");
            stop(process);
            co_return outcome;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        outcome.errorText = QStringLiteral("The screenshot tool stopped unexpectedly.");
        co_return outcome;
    }
    outcome.exitCode = process.exitCode();
    if (outcome.exitCode != 0)
        outcome.errorText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    co_return outcome;
}
