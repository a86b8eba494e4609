/*
 * Declares the pill settings view, which edits the pill position mode and two message durations in
 * UserProfile. The getters expose its controls, and the two defaults are the values handed to the
 * steppers.
 */
#pragma once

#include <QWidget>

class RowLabel;
class SecondsStepper;
class SegmentedPicker;
class UserProfile;

// "Pill": where the floating recorder sits and how long its saved and error messages stay.
class PillSection : public QWidget
{
    Q_OBJECT

public:
    // Default seconds given to the saved-confirmation stepper; errorDisplayDefault does the same
    // for error messages.
    static constexpr double savedConfirmationDefault = 6.0;
    static constexpr double errorDisplayDefault = 4.0;

    explicit PillSection(UserProfile &profile, QWidget *parent = nullptr);

    // Each getter returns a control made in the constructor.
    SegmentedPicker *positionPicker() const { return m_positionPicker; }
    QString positionSubtitle() const;
    SecondsStepper *savedConfirmationStepper() const { return m_savedConfirmation; }
    SecondsStepper *errorDisplayStepper() const { return m_errorDisplay; }

private:
    QWidget *makePositionCard();
    QWidget *makeStepperCard(const QString &symbol, const QString &title, const QString &subtitle,
                             SecondsStepper *stepper);
    void refreshPosition();

    // Held by reference: the profile must outlive the section.
    UserProfile &m_profile;
    // Null until makePositionCard runs in the constructor.
    SegmentedPicker *m_positionPicker = nullptr;
    RowLabel *m_positionLabel = nullptr;
    SecondsStepper *m_savedConfirmation = nullptr;
    SecondsStepper *m_errorDisplay = nullptr;
};
