/*
 * Shows the profile's name in a borderless field beside a person icon and keeps the field and the
 * profile in step. Each edit writes the typed text straight to the profile. A nameChanged signal
 * from anywhere copies the profile's name back into the field.
 */
#include "views/settings/ProfileCard.h"

#include "model/UserProfile.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"

#include <QLineEdit>

namespace {
constexpr qreal nameFontSize = 14;
}

ProfileCard::ProfileCard(UserProfile &profile, QWidget *parent)
    : SettingsCard(parent)
    , m_profile(profile)
    , m_nameField(SettingsControls::makePlainField(QStringLiteral("Your name"),
                                                   ViewFont::font(nameFontSize, ViewFont::Weight::semibold),
                                                   SettingsPalette::rowTitle, this))
{
    m_nameField->setText(profile.name());
    row()->addWidget(new IconTile(QStringLiteral("person.fill"), this));
    row()->addWidget(m_nameField, 1);
    connect(m_nameField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_profile.setName(text); });
    // When the signal comes from the field's own edit, the texts already match, so the field is
    // left as typed and is not rewritten under the user.
    connect(&profile, &UserProfile::nameChanged, this, [this] {
        if (m_nameField->text() != m_profile.name())
            m_nameField->setText(m_profile.name());
    });
}
