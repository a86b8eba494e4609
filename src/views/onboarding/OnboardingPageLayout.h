#pragma once

#include <QString>

class OnboardingBadge;
class QVBoxLayout;
class QWidget;

// The building blocks the onboarding pages share: a centred column with horizontal padding,
// the title-and-explanation block and the permission badge.
namespace OnboardingPageLayout {

// A vertical layout on owner, centred, with the given spacing and horizontal padding.
QVBoxLayout *page(QWidget *owner, int spacing, int horizontalPadding);
QVBoxLayout *stack(int spacing);
// Title in 24 heavy ink; below it the explanation in 14 regular secondary text, centred,
// wrapped within maxWidth, with 4 points between lines.
QVBoxLayout *textBlock(QWidget *owner, int spacing, const QString &title, const QString &subtitle,
                       int maxWidth);
// Accent at 0.18 and the symbol in accent when granted; otherwise the wash and ink at 0.75.
OnboardingBadge *permissionBadge(const QString &symbol, bool granted, QWidget *parent);

} // namespace OnboardingPageLayout
