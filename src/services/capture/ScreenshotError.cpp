/*
 * Turns each screenshot failure code into one translated sentence for the user, with the system's
 * own detail appended, and keeps a UTF-8 copy of it so what() can return a pointer that lives as
 * long as the error.
 */
#include "services/capture/ScreenshotError.h"

#include <QCoreApplication>

// The UTF-8 text is built last: code and detail are declared before m_what, so description() reads
// both only after they are set.
ScreenshotError::ScreenshotError(Code code, QString detail)
    : code(code)
    , detail(std::move(detail))
    , m_what(description().toUtf8())
{
}

const char *ScreenshotError::what() const noexcept
{
    return m_what.constData();
}

QString ScreenshotError::description() const
{
    auto tr = [](const char *text) { return QCoreApplication::translate("ScreenshotError", text); };
    QString text;
    switch (code) {
    case Code::permissionDenied:
        text = tr("Screen capture is not permitted.");
        break;
    case Code::captureFailure:
        text = tr("The screenshot tool produced no image.");
        break;
    case Code::encodingFailed:
        text = tr("The image could not be saved as PNG.");
        break;
    case Code::cancelled:
        text = tr("The screenshot was cancelled.");
        break;
    case Code::launchFailed:
        text = tr("The screenshot tool could not be started.");
        break;
    case Code::fileError:
        text = tr("The screenshot could not be written.");
        break;
    case Code::unreadable:
        text = tr("The image could not be read.");
        break;
    case Code::noteGone:
        text = tr("The note no longer exists.");
        break;
    }
    // The detail follows after one space, e.g. permissionDenied with detail "X" reads "Screen
    // capture is not permitted. X".
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    return text;
}
