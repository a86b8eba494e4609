/*
 * Hands every address to QDesktopServices and ignores whether it could be opened.
 */
#include "platform/qt/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopUrlOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
