#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Vellicot"));
    QApplication::setApplicationName(QStringLiteral("Vellicot"));
    QApplication app(argc, argv);
    // Without a desktop session Qt looks for icons only in hicolor.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vellicot"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
