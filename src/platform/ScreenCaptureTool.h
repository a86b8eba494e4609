#pragma once

#include <QCoroTask>
#include <QString>

// The desktop's screenshot tool, run once per capture into a file it is given.
class ScreenCaptureTool
{
public:
    enum class Selection {
        fullScreen, // the whole screen, without interaction
        window,     // one window that the user clicks
        region,     // a rectangle that the user draws
    };

    struct Outcome
    {
        bool launched = false; // false: the tool could not be started at all
        int exitCode = -1;     // the tool's exit status when it ran to the end
        bool timedOut = false; // stopped because it ran past its time limit
        QString errorText;     // why it could not be launched or did not finish
    };

    virtual ~ScreenCaptureTool() = default;

    // Runs the tool so that it writes a PNG image to outputPath; resumes when it has ended.
    virtual QCoro::Task<Outcome> capture(Selection selection, QString outputPath) = 0;
    // Gives up every capture that waits for the user to pick a window or a region, as Escape
    // would: each resumes without an image.
    virtual void cancelSelection() = 0;
};
