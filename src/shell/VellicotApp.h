#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

class AppState;
class AppWindow;
class AudioPlayerFactory;
class DataFolderLock;
class DesktopPlatform;
class FileManager;
class MenuBarController;
class QWidget;
class SingleInstance;
class TerminationSignals;

// The application description: it owns the coordinator, the one window and the tray item,
// and puts the recorder and the view roots in place.
class VellicotApp : public QObject
{
    Q_OBJECT
public:
    VellicotApp();
    ~VellicotApp() override;

    // Builds everything and shows the window. Returns the process exit status when the
    // application must not run (another copy runs, no display, no database), else none.
    std::optional<int> start();

private:
    // Hands over to the copy that runs already (status 0) or refuses to start beside one (the
    // exit status); none when this copy runs, holding the bus name and the data folder.
    std::optional<int> claimTheRun();
    void handleAppear();
    // The main window with the detail pane, its media, the settings panel and the shortcut
    // recorders in their places.
    QWidget *makeMainWindow(AppState &appState, QWidget *parent);
    // Tells the user when the background check of the notes database found it damaged.
    QCoro::Task<> reportDatabaseDamage();

    std::unique_ptr<AudioPlayerFactory> m_players;
    std::unique_ptr<FileManager> m_fileManager;
    std::unique_ptr<SingleInstance> m_instance;
    // Declared before the coordinator, so it is released only after the database has closed.
    std::unique_ptr<DataFolderLock> m_dataFolderLock;
    std::unique_ptr<TerminationSignals> m_terminationSignals;
    std::unique_ptr<DesktopPlatform> m_desktop;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<MenuBarController> m_menuBarController;
    QFuture<void> m_captureFolderSweep;
};
