#pragma once

#include "platform/ScreenCaptureTool.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>

class KeyGrabber;
class QObject;
class QProcess;

// Screenshots through the maim tool (its interactive modes use slop for the selection).
// While slop waits for a pick it is kept off the keyboard: a keyboard grab of its own would
// swallow the desktop's shortcuts (the record shortcut among them). Escape, its way out, is
// grabbed here instead for as long as a pick waits; a right click still gives up in slop.
// maim never outlives the application: it is killed when the application ends, however it ends.
class MaimScreenCaptureTool : public ScreenCaptureTool
{
public:
    // A capture that runs longer than its limit is stopped. The whole-screen capture takes
    // well under a second; interactive ones wait for the user and have no limit unless set.
    // escapeGrabber may be null: then only a right click or cancelSelection ends a pick.
    explicit MaimScreenCaptureTool(QString program = QStringLiteral("maim"),
                                   KeyGrabber *escapeGrabber = nullptr);
    ~MaimScreenCaptureTool() override;

    void setFullScreenTimeLimit(std::chrono::milliseconds limit);
    void setInteractiveTimeLimit(std::chrono::milliseconds limit); // 0: no limit

    static QStringList arguments(Selection selection, const QString &outputPath);

    QCoro::Task<Outcome> capture(Selection selection, QString outputPath) override;
    void cancelSelection() override;
    bool escapeCancelsSelection() const override { return m_escapeHeld; }
    void endAll() override;

private:
    struct Run;
    struct RunReady;

    QCoro::Task<Outcome> runProcess(Run &run);
    void holdEscape(bool held);
    Run *findRun(quint64 id) const;
    // Resumes the capture of `id` when what it waits for has come; called from the event loop,
    // never from inside a signal of the process, which goes with the capture's end.
    void wake(quint64 id);
    void wakeLater(quint64 id);
    QList<quint64> stopProcesses();

    QString m_program;
    QPointer<KeyGrabber> m_escapeGrabber;
    QMetaObject::Connection m_escapePressed;
    bool m_escapeHeld = false;
    // The captures under way; each is removed by its own capture when it ends.
    QList<Run *> m_runs;
    quint64 m_nextRunId = 1;
    // Where the wake-ups of the captures are delivered: they go with the tool.
    std::unique_ptr<QObject> m_wakeContext;
    std::chrono::milliseconds m_fullScreenLimit{30000};
    std::chrono::milliseconds m_interactiveLimit{0};
};
