/*
 * Declares the capture settings section, a widget bound to a UserProfile that it holds by
 * reference, so the profile must outlive it. It keeps pointers to its two pickers, the style card
 * and its label, and a list of toggle rows, and exposes them through accessors. The two static
 * functions turn a CleanupStyle into display text.
 */
#pragma once

#include "model/CleanupStyle.h"

#include <QWidget>

class QComboBox;
class RowLabel;
class SettingsCard;
class ToggleRow;
class UserProfile;

// "Capture": maximum recording length, auto-paste, clean-up and its style, recording sounds.
class CaptureSection : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureSection(UserProfile &profile, QWidget *parent = nullptr);

    static QString cleanupStyleLabel(CleanupStyle style);
    static QString cleanupStyleCaption(CleanupStyle style);

    QComboBox *maxRecordingPicker() const { return m_maxRecording; }
    QComboBox *cleanupStylePicker() const { return m_cleanupStyle; }
    SettingsCard *cleanupStyleCard() const { return m_cleanupStyleCard; }
    QString cleanupCaptionText() const;
    ToggleRow *toggleRow(const QString &title) const;

private:
    SettingsCard *makeMaxRecordingCard();
    SettingsCard *makeCleanupStyleCard();
    // Each toggle is tied to the profile through a getter, a setter and a change signal, passed as
    // UserProfile member pointers.
    ToggleRow *addToggle(const QString &symbol, const QString &title, const QString &subtitle,
                         bool (UserProfile::*read)() const, void (UserProfile::*write)(bool),
                         void (UserProfile::*changed)());
    void refreshMaxRecording();
    void refreshCleanupStyle();

    UserProfile &m_profile;
    QComboBox *m_maxRecording = nullptr;
    QComboBox *m_cleanupStyle = nullptr;
    RowLabel *m_cleanupStyleLabel = nullptr;
    SettingsCard *m_cleanupStyleCard = nullptr;
    QList<ToggleRow *> m_toggles;
};
