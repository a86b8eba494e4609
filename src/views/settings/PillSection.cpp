/*
 * Builds the pill settings: a position card with a two-segment picker, and two steppers for how
 * long saved and error messages stay. Every control writes straight into UserProfile and is
 * refreshed from the profile's change signals. The shown values therefore follow the profile
 * whether a change came from this view or from elsewhere.
 */
#include "views/settings/PillSection.h"

#include "model/UserProfile.h"
#include "views/common/KitLabel.h"
#include "views/settings/IconTile.h"
#include "views/settings/RowLabel.h"
#include "views/settings/SecondsStepper.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsSection.h"

#include <QVBoxLayout>

namespace {

constexpr int positionPickerWidth = 190;
// refreshPosition picks one of these two subtitles from the current mode.
const QString notchSubtitle = QStringLiteral("Keep the pill centered under the menu bar or notch.");
const QString freeSubtitle = QStringLiteral("Drag the pill anywhere and Vellicot remembers it.");

} // namespace

PillSection::PillSection(UserProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
{
    QVBoxLayout *column = SettingsSection::itemColumn(this);
    column->addWidget(makePositionCard());

    // The getter and setter lambdas capture the profile by reference, so the profile must outlive
    // the stepper.
    m_savedConfirmation = new SecondsStepper(
        {3, 12, savedConfirmationDefault}, [&profile] { return profile.savedConfirmationDuration(); },
        [&profile](double value) { profile.setSavedConfirmationDuration(value); }, this);
    column->addWidget(
        makeStepperCard(QStringLiteral("checkmark.bubble"), QStringLiteral("Saved confirmation"),
                        QStringLiteral("Seconds the saved toast stays visible"), m_savedConfirmation));
    // Changes made to the profile elsewhere are shown by the stepper too.
    connect(&profile, &UserProfile::savedConfirmationDurationChanged, m_savedConfirmation,
            &SecondsStepper::refresh);

    m_errorDisplay = new SecondsStepper(
        {2, 8, errorDisplayDefault}, [&profile] { return profile.errorDisplayDuration(); },
        [&profile](double value) { profile.setErrorDisplayDuration(value); }, this);
    column->addWidget(makeStepperCard(QStringLiteral("exclamationmark.triangle"),
                                      QStringLiteral("Error display"),
                                      QStringLiteral("Seconds error messages stay visible"), m_errorDisplay));
    connect(&profile, &UserProfile::errorDisplayDurationChanged, m_errorDisplay, &SecondsStepper::refresh);
}

QString PillSection::positionSubtitle() const
{
    // Valid once the constructor has run makePositionCard, which creates the label.
    return m_positionLabel->subtitle()->text();
}

QWidget *PillSection::makePositionCard()
{
    auto *card = new SettingsCard(this);
    m_positionPicker = SettingsControls::makeSegmentedPicker(positionPickerWidth, card);
    // Segment values are the modes' raw strings; valueChosen converts them back with fromRawValue.
    m_positionPicker->addSegment(QStringLiteral("Free"), rawValue(PillPositionMode::free));
    m_positionPicker->addSegment(QStringLiteral("Top Center"), rawValue(PillPositionMode::notch));
    // The empty subtitle is filled by refreshPosition below.
    m_positionLabel = new RowLabel(QStringLiteral("Pill Position"), QStringLiteral(""), card);
    card->addItems({new IconTile(QStringLiteral("macwindow.badge.plus"), card), m_positionLabel, nullptr,
                    m_positionPicker});
    // Runs before valueChosen is connected, so a signal from the initial setCurrentValue reaches
    // no handler here.
    refreshPosition();
    connect(m_positionPicker, &SegmentedPicker::valueChosen, this, [this](const QVariant &value) {
        // A value that does not parse as a mode is ignored.
        if (const auto mode = fromRawValue<PillPositionMode>(value.toString()))
            m_profile.setPillPositionMode(*mode);
    });
    connect(&m_profile, &UserProfile::pillPositionModeChanged, this, &PillSection::refreshPosition);
    return card;
}

QWidget *PillSection::makeStepperCard(const QString &symbol, const QString &title, const QString &subtitle,
                                      SecondsStepper *stepper)
{
    auto *card = new SettingsCard(this);
    // Reparents a stepper created with the section as parent into the card that shows it.
    stepper->setParent(card);
    card->addItems({new IconTile(symbol, card), new RowLabel(title, subtitle, card), nullptr, stepper});
    return card;
}

void PillSection::refreshPosition()
{
    const PillPositionMode mode = m_profile.pillPositionMode();
    m_positionPicker->setCurrentValue(rawValue(mode));
    // Every mode other than notch gets the free-position subtitle.
    m_positionLabel->setSubtitleText(mode == PillPositionMode::notch ? notchSubtitle : freeSubtitle);
}
