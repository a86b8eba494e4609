#include "storage/Database.h"
#include "storage/NoteStore.h"
#include "storage/TemplateStore.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>

#include <memory>

namespace {

struct OpenedStorage
{
    std::shared_ptr<Database> database;
    std::unique_ptr<TemplateStore> templates;
};

// The application cannot run without its database: a failure is shown, naming the file,
// and the caller exits.
std::optional<OpenedStorage> openDatabaseOrExplain()
{
    try {
        OpenedStorage storage;
        storage.database = NoteStore::openNoteDatabase();
        storage.templates = std::make_unique<TemplateStore>(storage.database, true);
        return storage;
    } catch (const DatabaseError &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Vellicot"), error.message());
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Vellicot"));
    QApplication::setApplicationName(QStringLiteral("Vellicot"));
    QApplication app(argc, argv);
    // Without a desktop session Qt looks for icons only in hicolor.
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("Adwaita"));

    std::optional<OpenedStorage> storage = openDatabaseOrExplain();
    if (!storage)
        return 1;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vellicot"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
