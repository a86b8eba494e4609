/*
 * Each capture is recorded first, then waits in 5 ms sleeps while held, then ends as its Behaviour
 * says. cancelSelection and endAll only count calls and, while held, set a flag that the waiting
 * loop reads when it next wakes.
 */
#include "platform/fake/FakeScreenCaptureTool.h"

#include <QFile>

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

FakeScreenCaptureTool::FakeScreenCaptureTool()
    : image(4, 3, QImage::Format_RGB32)
{
    image.fill(Qt::darkCyan);
}

QCoro::Task<ScreenCaptureTool::Outcome> FakeScreenCaptureTool::capture(Selection selection,
                                                                       QString outputPath)
{
    runs.append({selection, outputPath});
    // A cancel ends the wait only at the next 5 ms wake, not at once.
    while (held && !m_cancelHeld) {
        auto waiting = QCoro::sleepFor(5ms);
        co_await waiting;
    }
    Outcome outcome;
    // A cancelled held capture reports only that it launched, and clears the flag so the next
    // capture is not cancelled too.
    if (m_cancelHeld) {
        m_cancelHeld = false;
        outcome.launched = true;
        co_return outcome;
    }
    if (behaviour == Behaviour::failToLaunch) {
        outcome.errorText = QStringLiteral("No such file or directory");
        co_return outcome;
    }
    outcome.launched = true;
    outcome.exitCode = 0;
    switch (behaviour) {
    case Behaviour::writeImage:
        image.save(outputPath, "PNG");
        break;
    case Behaviour::writeGarbage: {
        QFile file(outputPath);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a picture");
        break;
    }
    case Behaviour::writeNothing:
        break;
    case Behaviour::cancel:
        outcome.exitCode = 1;
        outcome.errorText = QStringLiteral("Selection was cancelled by keystroke or right-click.");
        break;
    // Already returned above; listed so the switch names every value.
    case Behaviour::failToLaunch:
        break;
    }
    co_return outcome;
}

void FakeScreenCaptureTool::cancelSelection()
{
    ++selectionsCancelled;
    if (held)
        m_cancelHeld = true;
}

void FakeScreenCaptureTool::endAll()
{
    ++endAllCalls;
    if (held)
        m_cancelHeld = true;
}
