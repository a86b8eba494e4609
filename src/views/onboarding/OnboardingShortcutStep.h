#pragma once

#include <QWidget>

#include <functional>

class GlobalShortcuts;
class OnboardingCTAButton;
class ShortcutRecorder;

// Introduces the two global shortcuts and lets the user rebind them with the same recorder
// control as the settings. The page stores nothing itself: the control rebinds the shortcut.
class OnboardingShortcutStep : public QWidget
{
    Q_OBJECT
public:
    OnboardingShortcutStep(GlobalShortcuts &shortcuts, std::function<void()> onContinue,
                           QWidget *parent = nullptr);

    ShortcutRecorder *recorder(const QString &shortcutName) const;
    OnboardingCTAButton *continueButton() const { return m_continue; }

private:
    QWidget *makeRow(GlobalShortcuts &shortcuts, const QString &title, const QString &subtitle,
                     const QString &shortcutName);

    OnboardingCTAButton *m_continue = nullptr;
};
