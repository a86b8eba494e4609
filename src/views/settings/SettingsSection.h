#pragma once

#include "views/settings/ShortcutRecorder.h"

class KitLabel;
class QVBoxLayout;
class QWidget;

// The pieces every section of the settings panel shares.
namespace SettingsSection {

constexpr int itemSpacing = 10;

// The section's title: upper case, 11 bold, tracking 1.2, in the section title colour.
KitLabel *title(const QString &text, QWidget *parent);
// A column for a section's items, 10 apart, no margins, installed on `owner`.
QVBoxLayout *itemColumn(QWidget *owner);
// The shortcut recorder's colours in the current appearance.
ShortcutRecorder::Look recorderLook();

} // namespace SettingsSection
