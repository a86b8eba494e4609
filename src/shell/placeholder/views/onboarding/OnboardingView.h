#pragma once

#include <QWidget>

class AppState;

// Stands in for the first-run flow until it is built: its two buttons finish onboarding,
// the first one with a test recording.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int testRecordingDelayMs = 400;

    explicit OnboardingView(AppState &appState, QWidget *parent = nullptr);

Q_SIGNALS:
    void completed();

private:
    AppState &m_appState;
};
