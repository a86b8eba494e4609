#include "platform/process/MaimScreenCaptureTool.h"

#include "platform/KeyGrabber.h"

#include <QCoroFuture>
#include <QProcess>
#include <QPromise>
#include <QTimer>

namespace {

constexpr std::chrono::milliseconds noTimeLimit{0};
constexpr KeyBinding escapeKey{53, 0};
constexpr int stopWaitMs = 2000;

// Resumes when the process has left `state`, or when a positive limit has passed.
// QProcess's signals carry a private tag that QCoro's signal awaiter would bind by a null
// reference (UBSan reports it); a functor that takes only the state never touches the tag.
QCoro::Task<> leaveState(QProcess &process, QProcess::ProcessState state, std::chrono::milliseconds limit)
{
    if (process.state() != state)
        co_return;
    QPromise<void> promise;
    QFuture<void> left = promise.future();
    promise.start();
    bool done = false;
    auto finish = [&promise, &done] {
        if (!done) {
            done = true;
            promise.finish();
        }
    };
    QObject context;
    QObject::connect(&process, &QProcess::stateChanged, &context,
                     [&finish, state](QProcess::ProcessState now) {
                         if (now != state)
                             finish();
                     });
    QTimer timer;
    if (limit > noTimeLimit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &context, finish);
        timer.start(limit);
    }
    co_await left;
}

} // namespace

MaimScreenCaptureTool::MaimScreenCaptureTool(QString program, KeyGrabber *escapeGrabber)
    : m_program(std::move(program))
    , m_escapeGrabber(escapeGrabber)
{
}

MaimScreenCaptureTool::~MaimScreenCaptureTool()
{
    holdEscape(false);
}

void MaimScreenCaptureTool::holdEscape(bool held)
{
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
    m_escapePressed = QObject::connect(m_escapeGrabber, &KeyGrabber::pressed, m_escapeGrabber,
                                       [this](const KeyBinding &binding) {
                                           if (binding == escapeKey)
                                               cancelSelection();
                                       });
}

void MaimScreenCaptureTool::cancelSelection()
{
    for (QProcess *pick : std::as_const(m_picks)) {
        if (!m_cancelledPicks.contains(pick)) {
            m_cancelledPicks.append(pick);
            pick->terminate();
        }
    }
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
    Outcome outcome;
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(arguments(selection, outputPath));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);

    // Wait for the start by signal: a program that cannot be started must fail at once,
    // not after a start-up timeout.
    process.start();
    auto starting = leaveState(process, QProcess::Starting, noTimeLimit);
    co_await starting;
    if (process.error() == QProcess::FailedToStart) {
        outcome.errorText = process.errorString();
        co_return outcome;
    }
    outcome.launched = true;

    const bool pick = selection != Selection::fullScreen;
    bool cancelled = false;
    if (process.state() != QProcess::NotRunning) {
        if (pick) {
            m_picks.append(&process);
            holdEscape(true);
        }
        const auto limit = pick ? m_interactiveLimit : m_fullScreenLimit;
        auto finishing = leaveState(process, QProcess::Running, limit);
        co_await finishing;
        if (pick) {
            m_picks.removeOne(&process);
            cancelled = m_cancelledPicks.removeOne(&process);
            if (m_picks.isEmpty())
                holdEscape(false);
        }
        if (cancelled) {
            // Given up, as by Escape: no image and nothing to report.
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(stopWaitMs);
            }
            co_return outcome;
        }
        if (process.state() != QProcess::NotRunning) {
            outcome.timedOut = true;
            outcome.errorText = QStringLiteral("The screenshot tool did not finish in time.");
            process.kill();
            process.waitForFinished(stopWaitMs);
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
