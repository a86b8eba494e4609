#pragma once

#include "model/PillPositionMode.h"

#include <QWidget>

#include <functional>

class OnboardingCTAButton;
class OnboardingPlacementPreview;
class QAbstractButton;
class UserProfile;

// Lets the user choose where the floating recorder appears. A card tap writes the setting at
// once, so the recorder follows before Continue is pressed.
class OnboardingPillPositionStep : public QWidget
{
    Q_OBJECT
public:
    // hasCameraHousing: whether the main screen keeps an area free at its top.
    OnboardingPillPositionStep(UserProfile &profile, bool hasCameraHousing, std::function<void()> onContinue,
                               QWidget *parent = nullptr);

    QAbstractButton *card(PillPositionMode mode) const;
    OnboardingPlacementPreview *preview() const { return m_preview; }
    OnboardingCTAButton *continueButton() const { return m_continue; }

private:
    QAbstractButton *makeCard(PillPositionMode mode, const QString &symbol, const QString &title,
                              const QString &subtitle);

    UserProfile &m_profile;
    OnboardingPlacementPreview *m_preview = nullptr;
    QAbstractButton *m_freeCard = nullptr;
    QAbstractButton *m_notchCard = nullptr;
    OnboardingCTAButton *m_continue = nullptr;
};
