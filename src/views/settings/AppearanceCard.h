#pragma once

#include "views/settings/SettingsCard.h"

class SegmentedPicker;
class Settings;

// "Appearance": the colour scheme, stored as the flag "appAppearance" ("system", "light",
// "dark"). A stored value other than these leaves no segment selected.
class AppearanceCard : public SettingsCard
{
    Q_OBJECT

public:
    explicit AppearanceCard(Settings &settings, QWidget *parent = nullptr);

    SegmentedPicker *picker() const { return m_picker; }
    void refresh();

private:
    Settings &m_settings;
    SegmentedPicker *m_picker;
};
