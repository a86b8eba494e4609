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
    // Whether Escape gives up the picks that wait now. Known once capture has been called for
    // the pick (its first part runs at once); false when another program holds Escape, and then
    // only a right click (or cancelSelection) gives a pick up.
    virtual bool escapeCancelsSelection() const = 0;
    // Ends every capture under way at once, as the application ends: each tool is stopped and
    // waited for, and each capture waiting for its tool resumes before this returns, without an
    // image, so that nothing is captured afterwards. No event loop needs to run.
    virtual void endAll() = 0;
};
