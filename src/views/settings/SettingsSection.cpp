/*
 * Supplies the pieces each settings section is built from: an upper-cased caption title, a
 * margin-free item column, and the shortcut recorder's colours. recorderLook resolves every colour
 * pair into a QColor when called, so a recorder needs a new Look after the appearance changes.
 */
#include "views/settings/SettingsSection.h"

#include "views/common/KitLabel.h"
#include "views/common/ViewFont.h"
#include "views/settings/SettingsPalette.h"

#include <QVBoxLayout>

namespace {
constexpr qreal titleSize = 11;
constexpr qreal titleTracking = 1.2;
} // namespace

KitLabel *SettingsSection::title(const QString &text, QWidget *parent)
{
    // The text is upper-cased here, so callers pass it in normal case.
    return new KitLabel(text.toUpper(), ViewFont::caption(titleSize, ViewFont::Weight::bold, titleTracking),
                        SettingsPalette::sectionTitle, parent);
}

QVBoxLayout *SettingsSection::itemColumn(QWidget *owner)
{
    // The layout is installed on owner by construction, so owner must not already have a layout.
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(itemSpacing);
    return column;
}

ShortcutRecorder::Look SettingsSection::recorderLook()
{
    ShortcutRecorder::Look look;
    look.text = SettingsPalette::rowTitle.color();
    look.placeholder = SettingsPalette::rowSubtitle.color();
    look.fill = SettingsPalette::neutralTileFill.color();
    look.outline = SettingsPalette::cardOutline.color();
    look.accent = SettingsPalette::brandOrange.color();
    look.warning = SettingsPalette::brandRed.color();
    return look;
}
