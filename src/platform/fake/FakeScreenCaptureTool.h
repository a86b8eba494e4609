#pragma once

#include "platform/ScreenCaptureTool.h"

#include <QImage>
#include <QList>
#include <QStringList>

// A screenshot tool that writes a prepared picture, or behaves like a cancelled or broken
// tool, and records each run.
class FakeScreenCaptureTool : public ScreenCaptureTool
{
public:
    enum class Behaviour {
        writeImage,   // exit 0 with `image` written as PNG
        writeGarbage, // exit 0 with bytes that are no image
        writeNothing, // exit 0 without a file
        cancel,       // exit 1 without a file, as after Escape
        failToLaunch, // the program cannot be started
    };

    Behaviour behaviour = Behaviour::writeImage;
    QImage image;
    // While set, a capture waits before it ends, as the user takes a while to pick a region.
    bool held = false;
    // How often cancelSelection was called; a held capture it ends gives no image.
    int selectionsCancelled = 0;
    // Whether Escape gives up a pick; false as when another program holds Escape.
    bool escapeHeld = true;
    // How often endAll was called; a held capture it ends gives no image, on the event loop's
    // next turn rather than at once.
    int endAllCalls = 0;

    struct Run
    {
        Selection selection;
        QString outputPath;
    };
    QList<Run> runs;

    FakeScreenCaptureTool();

    QCoro::Task<Outcome> capture(Selection selection, QString outputPath) override;
    void cancelSelection() override;
    bool escapeCancelsSelection() const override { return escapeHeld; }
    void endAll() override;

private:
    bool m_cancelHeld = false;
};
