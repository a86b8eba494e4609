/*
 * Helpers for one screenshot: its time label, copying its image to the clipboard and showing its
 * file in the file manager.
 */
#include "views/detail/media/ScreenshotFiles.h"

#include "model/NoteScreenshot.h"
#include "platform/Clipboard.h"
#include "platform/FileManager.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kSecondsPerHour = 3600;
constexpr qint64 kSecondsPerMinute = 60;
} // namespace

QString screenshotTimeLabel(const NoteScreenshot &screenshot)
{
    // The timestamp is rounded to whole seconds and clamped at zero. 3725.4 gives 1 hour, (3725 %
    // 3600) / 60 = 2 minutes and 5 seconds, so "1:02:05"; 72 gives "01:12".
    const qint64 seconds = std::max<qint64>(std::llround(screenshot.timestamp), 0);
    const qint64 minutes = (seconds % kSecondsPerHour) / kSecondsPerMinute;
    const qint64 rest = seconds % kSecondsPerMinute;
    if (seconds >= kSecondsPerHour) {
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / kSecondsPerHour)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

bool copyScreenshotImage(Clipboard &clipboard, const NoteScreenshot &screenshot)
{
    // The whole file is decoded here on the calling thread; a null image means it was unreadable
    // or not an image.
    const QImage image(screenshot.imageURL.toLocalFile());
    if (image.isNull())
        return false;
    clipboard.setImage(image);
    return true;
}

void revealScreenshot(FileManager &fileManager, const NoteScreenshot &screenshot)
{
    fileManager.reveal(screenshot.imageURL.toLocalFile());
}
