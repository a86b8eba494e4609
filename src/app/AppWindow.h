#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

class AppState;
class Settings;

// The application's one window. It shows the onboarding root while "onboardingComplete" is
// false and the main window root afterwards, dressed for each, in the palette the stored
// appearance chooses. Every time its content appears (the first show, and the switch from
// onboarding to the main window) it says so, which is when the shell makes the tray item and
// schedules the model warm-up. Closing it hides it: the application keeps running.
class AppWindow : public QMainWindow
{
    Q_OBJECT
public:
    static inline const QString onboardingCompleteKey = QStringLiteral("onboardingComplete");

    using RootFactory = std::function<QWidget *(QWidget *parent)>;

    AppWindow(Settings &settings, RootFactory makeMainWindow, RootFactory makeOnboarding,
              QWidget *parent = nullptr);

    bool onboardingComplete() const;
    // The root shown now; rebuilt when the flag changes.
    QWidget *root() const { return m_root; }
    bool showsOnboarding() const { return m_showsOnboarding; }

    // Restores, raises and activates the window (the tray's open row, a second start).
    void bringToFront();

Q_SIGNALS:
    void contentAppeared();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildRoot();
    void applyDressing();

    Settings &m_settings;
    RootFactory m_makeMainWindow;
    RootFactory m_makeOnboarding;
    QPointer<QWidget> m_root;
    bool m_showsOnboarding = false;
    bool m_appearedOnce = false;
};
