#pragma once

#include "platform/ScreenCaptureTool.h"

#include <QList>
#include <QPointer>

#include <chrono>

class KeyGrabber;
class QProcess;

// Screenshots through the maim tool (its interactive modes use slop for the selection).
// While slop waits for a pick it is kept off the keyboard: a keyboard grab of its own would
// swallow the desktop's shortcuts (the record shortcut among them). Escape, its way out, is
// grabbed here instead for as long as a pick waits; a right click still gives up in slop.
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

private:
    void holdEscape(bool held);

    QString m_program;
    QPointer<KeyGrabber> m_escapeGrabber;
    QMetaObject::Connection m_escapePressed;
    // The picks that wait for the user; each is removed by its own capture when it ends.
    QList<QProcess *> m_picks;
    QList<QProcess *> m_cancelledPicks;
    std::chrono::milliseconds m_fullScreenLimit{30000};
    std::chrono::milliseconds m_interactiveLimit{0};
};
