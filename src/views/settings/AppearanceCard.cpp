/*
 * Shows a three-segment colour scheme picker tied to one Settings key. A chosen segment writes its
 * value straight into Settings, and the picker is then set again from the valueChanged signal.
 * Because of that, a change made anywhere else also shows here.
 */
#include "views/settings/AppearanceCard.h"

#include "app/Appearance.h"
#include "model/Settings.h"
#include "views/common/KitLabel.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"

namespace {
constexpr int pickerWidth = 180;
constexpr qreal titleSize = 13;
} // namespace

AppearanceCard::AppearanceCard(Settings &settings, QWidget *parent)
    : SettingsCard(parent)
    , m_settings(settings)
    , m_picker(SettingsControls::makeSegmentedPicker(pickerWidth, this))
{
    m_picker->addSegment(QStringLiteral("System"), QStringLiteral("system"));
    m_picker->addSegment(QStringLiteral("Light"), QStringLiteral("light"));
    m_picker->addSegment(QStringLiteral("Dark"), QStringLiteral("dark"));
    addItems({new IconTile(QStringLiteral("circle.lefthalf.filled"), this),
              new KitLabel(QStringLiteral("Color scheme"), ViewFont::font(titleSize, ViewFont::Weight::bold),
                           SettingsPalette::rowTitle, this),
              nullptr, m_picker});
    refresh();
    connect(m_picker, &SegmentedPicker::valueChosen, this, [this](const QVariant &value) {
        m_settings.setValue(Appearance::appearanceKey, value.toString());
    });
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        // Only this key triggers a refresh; changes to other keys are ignored.
        if (key == Appearance::appearanceKey)
            refresh();
    });
}

void AppearanceCard::refresh()
{
    const QVariant stored = m_settings.value(Appearance::appearanceKey);
    // A missing value (an invalid QVariant) counts as "system", so a fresh settings file shows the
    // System segment.
    m_picker->setCurrentValue(stored.isValid() ? stored.toString() : QStringLiteral("system"));
}
