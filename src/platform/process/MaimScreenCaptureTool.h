#pragma once

#include "platform/ScreenCaptureTool.h"

#include <chrono>

// Screenshots through the maim tool (its interactive modes use slop for the selection).
class MaimScreenCaptureTool : public ScreenCaptureTool
{
public:
    // A capture that runs longer than its limit is stopped. The whole-screen capture takes
    // well under a second; interactive ones wait for the user and have no limit unless set.
    explicit MaimScreenCaptureTool(QString program = QStringLiteral("maim"));

    void setFullScreenTimeLimit(std::chrono::milliseconds limit);
    void setInteractiveTimeLimit(std::chrono::milliseconds limit); // 0: no limit

    static QStringList arguments(Selection selection, const QString &outputPath);

    QCoro::Task<Outcome> capture(Selection selection, QString outputPath) override;

private:
    QString m_program;
    std::chrono::milliseconds m_fullScreenLimit{30000};
    std::chrono::milliseconds m_interactiveLimit{0};
};
