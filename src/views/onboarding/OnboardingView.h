#pragma once

#include <QWidget>

class AppState;
class OnboardingBackground;
class ProblemStrip;
class QMessageBox;
class QVBoxLayout;

// The first-run flow: eight pages (welcome, microphone, screen recording, accessibility,
// shortcuts, recorder position, speech model, finish) that move forward one at a time. The
// step is not stored, so an unfinished flow starts again at the welcome page; the settings
// chosen on the way are stored by their own setters at once.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int testRecordingDelayMs = 400;
    static constexpr int pageCount = 8;

    explicit OnboardingView(AppState &appState, QWidget *parent = nullptr);

    int step() const { return m_step; }
    QWidget *currentPage() const { return m_page; }
    // Across the top: what became of the settings file, when something did.
    ProblemStrip *settingsTroubleStrip() const { return m_settingsTrouble; }
    // The confirmation shown when the microphone is skipped, while it is open.
    QMessageBox *micSkipConfirmation() const { return m_micSkipConfirmation; }

    void goToStep(int step);
    void refreshPermissions();
    void applyDefaultPillPosition();
    void startTestRecording();
    void complete();

Q_SIGNALS:
    // The shell stores "onboardingComplete" and shows the main window instead.
    void completed();
    void stepChanged(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The strip, when it shows, across the top; the pages below it.
    void placeForeground();
    void showPage();
    void leavePage(QWidget *page);
    QWidget *makePage(int step);
    QWidget *makeWelcomePage();
    QWidget *makeMicrophonePage();
    QWidget *makeScreenRecordingPage();
    QWidget *makeAccessibilityPage();
    QWidget *makeFinishPage();
    void microphoneAction(bool authorisedAtBuild);
    void screenRecordingAction(bool grantedAtBuild);
    void confirmMicSkip();
    void rebuildPermissionPage();
    bool mainScreenHasCameraHousing() const;
    // The permission the current page was built from, so a refresh that changes nothing keeps it.
    int permissionStateShown() const;

    AppState &m_appState;
    int m_step = 0;
    OnboardingBackground *m_background = nullptr;
    ProblemStrip *m_settingsTrouble = nullptr;
    QWidget *m_foreground = nullptr;
    QWidget *m_dots = nullptr;
    QVBoxLayout *m_pageSlot = nullptr;
    QWidget *m_page = nullptr;
    bool m_pageEntering = false;
    QMessageBox *m_micSkipConfirmation = nullptr;
    int m_builtPermissionState = -1;
};
