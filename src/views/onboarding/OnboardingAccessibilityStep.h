#pragma once

#include <QWidget>

#include <functional>

class OnboardingBadge;
class OnboardingCTAButton;
class OnboardingLinkButton;

// The page for the accessibility permission that pasting at the cursor needs. After "Enable
// Access" has been pressed once it guides the user with numbered steps until access is
// granted. Pasting needs the display's XTEST extension, which no settings page or file
// manager can turn on, so the guide offers no button besides "Skip for now".
class OnboardingAccessibilityStep : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onOpenSettings;
        std::function<void()> onContinue;
        std::function<void()> onSkip;
    };

    enum class Form { asking, guiding, granted };

    OnboardingAccessibilityStep(bool granted, Actions actions, QWidget *parent = nullptr);

    // The flow passes the permission again after each refresh; the page keeps its own
    // knowledge that the settings were opened on this visit.
    void setGranted(bool granted);
    Form form() const;
    void enableAccess();

    // None in the guiding form.
    OnboardingCTAButton *actionButton() const { return m_action; }
    OnboardingLinkButton *skipButton() const { return m_skip; }
    QWidget *instructionsCard() const { return m_card; }

private:
    void rebuild();
    QWidget *makeInstructionsCard();

    Actions m_actions;
    bool m_granted = false;
    bool m_didOpenSettings = false;
    QWidget *m_content = nullptr;
    OnboardingBadge *m_badge = nullptr;
    OnboardingCTAButton *m_action = nullptr;
    OnboardingLinkButton *m_skip = nullptr;
    QWidget *m_card = nullptr;
};
