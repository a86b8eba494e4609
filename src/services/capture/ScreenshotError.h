#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

// Why a screenshot could not be taken or stored. Thrown by the attach operations, so it is a
// std::exception: a caller that handles failures in general also handles these.
struct ScreenshotError : public std::exception
{
    enum class Code {
        permissionDenied, // no screen-capture access (full screen only)
        captureFailure,   // the non-interactive capture produced no image
        encodingFailed,   // an image cannot be turned into PNG data
        cancelled,        // an interactive capture produced no image (Escape)
        launchFailed,     // the screenshot tool could not be started
        fileError,        // the screenshots folder or a file could not be written
        unreadable,       // the picture's data could not be decoded
        noteGone,         // the note was deleted before the screenshot was stored
    };

    ScreenshotError(Code code, QString detail = {});

    Code code;
    QString detail; // the system's own words, where there are some

    // One sentence for the user, after "Screenshot failed: ".
    QString description() const;
    // The description, for handlers of std::exception.
    const char *what() const noexcept override;

    bool operator==(const ScreenshotError &other) const { return code == other.code; }

private:
    QByteArray m_what;
};
