/*
 * Builds the "Shortcuts" settings section as one column: a card per named global shortcut holding
 * a recorder, then the right-Super toggle, then a wrapped hint. Each recorder is also kept in
 * m_recorders, so a scheme change can restyle all of them and recorder() can find one by name. The
 * toggle reads and writes the user profile through lambdas and is refreshed whenever the profile
 * reports a change to that setting.
 */
#include "views/settings/ShortcutsSection.h"

#include "app/Appearance.h"
#include "model/UserProfile.h"
#include "views/common/KitLabel.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/RowLabel.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/ShortcutRecorder.h"
#include "views/settings/ToggleRow.h"

#include <QVBoxLayout>

namespace {
// Point size of the hint text under the toggle.
constexpr qreal hintSize = 11;
// Pixels added above the hint, on top of the column's own spacing.
constexpr int hintExtraSpace = 2;
} // namespace

ShortcutsSection::ShortcutsSection(GlobalShortcuts &shortcuts, UserProfile &profile, QWidget *parent)
    : QWidget(parent)
{
    // The column comes from SettingsSection, so this section lays out like the other settings
    // sections.
    auto *column = SettingsSection::itemColumn(this);
    // Row order here is the on-screen order: Record & Save first, then Quick Dictation, each bound
    // to its shortcut name.
    column->addWidget(recorderRow(shortcuts, QStringLiteral("mic.fill"), SettingsPalette::brandOrange,
                                  QStringLiteral("Record & Save"), startRecordingName));
    column->addWidget(recorderRow(shortcuts, QStringLiteral("doc.on.clipboard"),
                                  SettingsPalette::quickDictationBlue, QStringLiteral("Quick Dictation"),
                                  quickDictationName));
    // The lambdas hold the profile by reference, so the profile has to outlive this row.
    m_rightSuperRow = new ToggleRow(
        QStringLiteral("command"), QStringLiteral("Use Right Super"),
        QStringLiteral("Optional Record & Save trigger. Press and release right Super by itself."),
        [&profile] { return profile.rightCommandShortcutEnabled(); },
        [&profile](bool on) { profile.setRightCommandShortcutEnabled(on); }, this);
    // Keeps the toggle in step when the setting is changed anywhere else, not only through this
    // row.
    connect(&profile, &UserProfile::rightCommandShortcutEnabledChanged, m_rightSuperRow, &ToggleRow::refresh);
    column->addWidget(m_rightSuperRow);
    column->addSpacing(hintExtraSpace);
    auto *hint =
        new KitLabel(QStringLiteral("Click a field and press your key combo. Right Super is optional because "
                                    "modifier-only shortcuts cannot be captured by the normal shortcut "
                                    "recorder."),
                     ViewFont::font(hintSize), SettingsPalette::rowSubtitle, this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The recorder draws plain colours, so it is given the new ones when the scheme changes.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        // Every recorder gets the look again, because setLook stores fixed colours that do not
        // follow the scheme by themselves.
        for (ShortcutRecorder *recorder : std::as_const(m_recorders))
            recorder->setLook(SettingsSection::recorderLook());
    });
}

QWidget *ShortcutsSection::recorderRow(GlobalShortcuts &shortcuts, const QString &symbol,
                                       const ColorPair &tint, const QString &title,
                                       const QString &shortcutName)
{
    auto *card = new SettingsCard(this);
    auto *recorder = new ShortcutRecorder(shortcuts, shortcutName, card);
    recorder->setLook(SettingsSection::recorderLook());
    // Registering the recorder here is what lets theme changes and recorder() reach it; a recorder
    // made elsewhere would be missed by both.
    m_recorders.append(recorder);
    card->addItems(
        {new IconTile(symbol, tint, card), new RowLabel(title, QString(), card), nullptr, recorder});
    return card;
}

ShortcutRecorder *ShortcutsSection::recorder(const QString &shortcutName) const
{
    // Linear search over the two rows; the first recorder with the name wins.
    for (ShortcutRecorder *recorder : m_recorders) {
        if (recorder->shortcutName() == shortcutName)
            return recorder;
    }
    // Null for a name that has no row here.
    return nullptr;
}
