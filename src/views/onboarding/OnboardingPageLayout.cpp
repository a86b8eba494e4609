/*
 * Builds the parts the onboarding pages share. page installs a centred column on its owner; stack
 * makes a parentless column that the caller nests in another layout. textBlock stacks a title and
 * a wrapped subtitle, whose labels are children of owner. permissionBadge chooses badge colours by
 * whether the permission is granted.
 */
#include "views/onboarding/OnboardingPageLayout.h"

#include "views/common/ViewFont.h"
#include "views/onboarding/OnboardingBadge.h"
#include "views/onboarding/OnboardingLook.h"

#include <QVBoxLayout>

namespace OnboardingPageLayout {

namespace {
constexpr qreal titlePixelSize = 24;
constexpr qreal subtitlePixelSize = 14;
constexpr qreal subtitleLineSpacing = 4;
constexpr int badgeSymbolPixelSize = 40;
constexpr qreal grantedFillOpacity = 0.18;
constexpr qreal symbolOpacity = 0.75;
} // namespace

QVBoxLayout *page(QWidget *owner, int spacing, int horizontalPadding)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    // Horizontal padding only; AlignCenter centres the content both ways, so vertical margins are
    // not needed.
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->setAlignment(Qt::AlignCenter);
    return layout;
}

QVBoxLayout *stack(int spacing)
{
    // No parent: adding it to another layout makes that layout its owner.
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    return layout;
}

QVBoxLayout *textBlock(QWidget *owner, int spacing, const QString &title, const QString &subtitle,
                       int maxWidth)
{
    auto *block = stack(spacing);
    auto *titleLabel = new OnboardingLabel(title, ViewFont::font(titlePixelSize, ViewFont::Weight::heavy),
                                           &OnboardingLook::inkColor, owner);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto *subtitleLabel = new OnboardingLabel(subtitle, ViewFont::font(subtitlePixelSize),
                                              &OnboardingLook::secondaryText, owner);
    subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    // Only the subtitle wraps; the title stays on one line.
    subtitleLabel->setWrapped(maxWidth, subtitleLineSpacing);
    block->addWidget(titleLabel, 0, Qt::AlignHCenter);
    block->addWidget(subtitleLabel, 0, Qt::AlignHCenter);
    return block;
}

OnboardingBadge *permissionBadge(const QString &symbol, bool granted, QWidget *parent)
{
    // Lambdas rather than colours, so the badge resolves them again on each appearance change.
    if (granted)
        return new OnboardingBadge(
            symbol, badgeSymbolPixelSize, []() { return OnboardingLook::accent(grantedFillOpacity); },
            []() { return OnboardingLook::accent(); }, parent);
    return new OnboardingBadge(
        symbol, badgeSymbolPixelSize, []() { return OnboardingLook::wash(); },
        []() { return OnboardingLook::ink(symbolOpacity); }, parent);
}

} // namespace OnboardingPageLayout
