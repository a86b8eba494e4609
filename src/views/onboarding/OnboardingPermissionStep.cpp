/*
 * Builds one permission page from a Content value: a badge coloured by iconGranted, the title
 * block, an action button and an optional skip link. Both callbacks are moved into the button
 * lambdas, so the page keeps no other copy.
 */
#include "views/onboarding/OnboardingPermissionStep.h"

#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingCTAButton.h"
#include "views/onboarding/OnboardingLinkButton.h"
#include "views/onboarding/OnboardingLook.h"
#include "views/onboarding/OnboardingPageLayout.h"

#include <QVBoxLayout>

namespace {
constexpr int pageSpacing = 32;
constexpr int pagePadding = 80;
constexpr int textSpacing = 10;
constexpr int buttonSpacing = 14;
constexpr int subtitleMaxWidth = 380;
} // namespace

OnboardingPermissionStep::OnboardingPermissionStep(const Content &content, std::function<void()> action,
                                                   std::function<void()> onSkip, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OnboardingPermissionStep"));
    auto *page = OnboardingPageLayout::page(this, pageSpacing, pagePadding);
    m_badge = OnboardingPageLayout::permissionBadge(content.icon, content.iconGranted, this);
    page->addWidget(m_badge, 0, Qt::AlignHCenter);
    page->addLayout(OnboardingPageLayout::textBlock(this, textSpacing, content.title, content.subtitle,
                                                    subtitleMaxWidth));

    auto *buttons = OnboardingPageLayout::stack(buttonSpacing);
    m_action = new OnboardingCTAButton(content.actionTitle, this);
    connect(m_action, &OnboardingCTAButton::clicked, this, [action = std::move(action)]() { action(); });
    buttons->addWidget(m_action, 0, Qt::AlignHCenter);
    // Without skipTitle, no link is made, m_skip stays null and onSkip is never called.
    if (content.skipTitle) {
        m_skip = new OnboardingLinkButton(*content.skipTitle, this);
        connect(m_skip, &OnboardingLinkButton::clicked, this, [onSkip = std::move(onSkip)]() { onSkip(); });
        buttons->addWidget(m_skip, 0, Qt::AlignHCenter);
    }
    page->addLayout(buttons);
}
