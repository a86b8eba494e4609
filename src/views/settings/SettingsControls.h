#pragma once

#include "views/common/ColorPair.h"
#include "views/settings/SegmentedPicker.h"

#include <QFont>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

// The standard controls of the settings views, made in one place so they look alike.
namespace SettingsControls {

// The orange on/off switch of the toggle rows.
QAbstractButton *makeToggle(QWidget *parent);
// A segmented picker of a fixed width (-1: as wide as its labels need).
SegmentedPicker *makeSegmentedPicker(int width, QWidget *parent);
// A pop-up menu button of a fixed width.
QComboBox *makePopUp(int width, QWidget *parent);
// A text field without border or background of its own, in a colour pair.
QLineEdit *makePlainField(const QString &placeholder, const QFont &font, const ColorPair &color,
                          QWidget *parent);

// Gives the plain fields, pop-ups and editors under root the colours of the current
// appearance (painted widgets choose theirs when they paint).
void refreshColors(QWidget *root);

} // namespace SettingsControls
