#pragma once

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class AppState;
class AppWindow;
class DesktopPlatform;
class MenuBarController;
class SingleInstance;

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
    void handleAppear();
    // Tells the user when the background check of the notes database found it damaged.
    QCoro::Task<> reportDatabaseDamage();

    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DesktopPlatform> m_desktop;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<MenuBarController> m_menuBarController;
};
