#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class OnboardingBadge;
class OnboardingCTAButton;
class OnboardingLinkButton;

// The page for one permission (microphone, screen recording). It reads no permission and
// calls no service: it shows what the flow passes and calls the flow's actions.
class OnboardingPermissionStep : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString icon;
        bool iconGranted = false;
        QString title;
        QString subtitle;
        QString actionTitle;
        std::optional<QString> skipTitle;
    };

    OnboardingPermissionStep(const Content &content, std::function<void()> action,
                             std::function<void()> onSkip, QWidget *parent = nullptr);

    OnboardingBadge *badge() const { return m_badge; }
    OnboardingCTAButton *actionButton() const { return m_action; }
    OnboardingLinkButton *skipButton() const { return m_skip; }

private:
    OnboardingBadge *m_badge = nullptr;
    OnboardingCTAButton *m_action = nullptr;
    OnboardingLinkButton *m_skip = nullptr;
};
