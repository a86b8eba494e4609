/*
 * Shows a file in the desktop's file manager. When the session bus has
 * org.freedesktop.FileManager1 registered or activatable, it sends ShowItems with the file's URI;
 * otherwise the containing folder is opened with the default handler.
 */
#include "platform/xdg/FreedesktopFileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
const auto kService = QStringLiteral("org.freedesktop.FileManager1");
const auto kPath = QStringLiteral("/org/freedesktop/FileManager1");
} // namespace

void FreedesktopFileManager::reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An activatable name counts too, since the bus can start the file manager for the call.
    const bool serviceKnown = bus.isConnected() && bus.interface() &&
        (bus.interface()->isServiceRegistered(kService).value() ||
         bus.interface()->activatableServiceNames().value().contains(kService));
    if (serviceKnown) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id; the id is sent empty.
        call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
        // Not awaited: the file manager may take a while to start and answers nothing useful.
        bus.call(call, QDBus::NoBlock);
        return;
    }
    // The fallback opens the file's folder, not the file, so nothing is run.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
