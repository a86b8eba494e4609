#include "shell/VellicotApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Vellicot"));
    QApplication::setApplicationName(QStringLiteral("Vellicot"));
    QApplication::setDesktopFileName(QStringLiteral("org.vellicot.Vellicot"));
    QApplication::setApplicationVersion(QStringLiteral(VELLICOT_VERSION));
    QApplication app(argc, argv);
    // Closing the window leaves the tray, the shortcuts and the recorder running.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without a desktop session Qt looks for icons only in hicolor.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor") {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vellicot.Vellicot")));

    VellicotApp vellicot;
    if (const std::optional<int> status = vellicot.start())
        return *status;
    return app.exec();
}
