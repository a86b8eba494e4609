#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <functional>

class AppState;
class Settings;

// The application's one window. It shows the onboarding root while "onboardingComplete" is
// false and the main window root afterwards, dressed for each, in the palette the stored
// appearance chooses; while it shows the onboarding, a drag on its background moves it. Every
// time its content appears (the first show, and the switch from onboarding to the main window)
// it says so, which is when the shell makes the tray item and schedules the model warm-up.
// Closing it hides it: the application keeps running for the tray and the shortcuts; without a
// tray the first close says so in a note, whose quit button, like Ctrl+Q, quits. When the
// application quits (however it is told to) the window closes instead of holding the quit up.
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

    // Whether the desktop shows a tray icon; without one, the first close tells the user that
    // Vellicot keeps running and how to quit it. Replaceable for tests.
    void setTrayAvailability(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    // The note shown on that first close, while it is open.
    QMessageBox *backgroundNote() const { return m_backgroundNote; }

Q_SIGNALS:
    void contentAppeared();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRoot();
    void applyDressing();
    // Hands the window to the window manager to move while the left button is still held.
    void moveWhileHeld();
    void explainRunningInBackground();
    void quitLater();

    Settings &m_settings;
    RootFactory m_makeMainWindow;
    RootFactory m_makeOnboarding;
    QPointer<QWidget> m_root;
    bool m_showsOnboarding = false;
    bool m_appearedOnce = false;
    bool m_quitting = false;
    bool m_backgroundExplained = false;
    std::function<bool()> m_trayAvailable;
    QPointer<QMessageBox> m_backgroundNote;
};
