#include "services/capture/ScreenshotError.h"

#include <QCoreApplication>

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
    }
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    return text;
}
