#pragma once

#include "views/settings/SettingsCard.h"

class QLineEdit;
class UserProfile;

// "Your Profile": the user's name, stored as typed on every edit (the e-mail style signs with it).
class ProfileCard : public SettingsCard
{
    Q_OBJECT

public:
    explicit ProfileCard(UserProfile &profile, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_nameField; }

private:
    UserProfile &m_profile;
    QLineEdit *m_nameField;
};
