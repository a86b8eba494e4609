/*
 * Builds the capture settings column: a card for the maximum recording length, three on/off rows
 * and a cleanup style card, each tied to a UserProfile property. Each control writes through a
 * setter and is set again from that property's changed signal, so what shows always follows the
 * profile. The cleanup style card is visible only while cleanup is enabled. Writes are wired to
 * QComboBox::activated, which Qt emits only for user choices, so the refresh methods setting an
 * index never write back.
 */
#include "views/settings/CaptureSection.h"

#include "model/UserProfile.h"
#include "views/common/KitLabel.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/RowLabel.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/ToggleRow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int maxRecordingPickerWidth = 100;
constexpr int cleanupStylePickerWidth = 130;
constexpr qreal titleSize = 13;
// These are the minutes offered; each item's data is the number itself, which refreshMaxRecording
// looks up with findData.
constexpr int maxRecordingOptions[] = {5, 10, 15, 30, 60};

struct StyleText
{
    CleanupStyle style;
    const char *label;
    const char *caption;
};

// Holds the label and caption for each style; textOf falls back to the first entry for any style
// missing here.
constexpr StyleText styleTexts[] = {
    {CleanupStyle::clean, "Clean", "Cleaned prose"},
    {CleanupStyle::bullets, "Bullets", "Bulleted list"},
    {CleanupStyle::tasks, "Tasks", "Action items"},
    {CleanupStyle::email, "Email", "Email draft"},
};

const StyleText &textOf(CleanupStyle style)
{
    for (const StyleText &text : styleTexts) {
        if (text.style == style)
            return text;
    }
    // A style missing from the table gets the "Clean" texts, while its pop-up item data still
    // comes from rawValue.
    return styleTexts[0];
}

} // namespace

CaptureSection::CaptureSection(UserProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
{
    QVBoxLayout *column = SettingsSection::itemColumn(this);
    column->addWidget(makeMaxRecordingCard());
    column->addWidget(addToggle(QStringLiteral("doc.on.clipboard"), QStringLiteral("Auto-paste at cursor"),
                                QStringLiteral("Paste transcription into whatever app is active"),
                                &UserProfile::autoPaste, &UserProfile::setAutoPaste,
                                &UserProfile::autoPasteChanged));
    column->addWidget(addToggle(QStringLiteral("wand.and.stars"), QStringLiteral("Clean up transcript"),
                                QStringLiteral("Remove filler words and repeated words"),
                                &UserProfile::cleanupEnabled, &UserProfile::setCleanupEnabled,
                                &UserProfile::cleanupEnabledChanged));
    column->addWidget(makeCleanupStyleCard());
    column->addWidget(addToggle(QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Recording sounds"),
                                QStringLiteral("Play a subtle sound when recording starts and stops"),
                                &UserProfile::soundFeedbackEnabled, &UserProfile::setSoundFeedbackEnabled,
                                &UserProfile::soundFeedbackEnabledChanged));
    connect(&profile, &UserProfile::cleanupEnabledChanged, this,
            [this] { m_cleanupStyleCard->setVisible(m_profile.cleanupEnabled()); });
    // The card is set once here because the signal only covers later changes; makeCleanupStyleCard
    // must already have run, since it assigns m_cleanupStyleCard.
    m_cleanupStyleCard->setVisible(profile.cleanupEnabled());
}

QString CaptureSection::cleanupStyleLabel(CleanupStyle style)
{
    return QString::fromUtf8(textOf(style).label);
}

QString CaptureSection::cleanupStyleCaption(CleanupStyle style)
{
    return QString::fromUtf8(textOf(style).caption);
}

QString CaptureSection::cleanupCaptionText() const
{
    return m_cleanupStyleLabel->subtitle()->text();
}

ToggleRow *CaptureSection::toggleRow(const QString &title) const
{
    // The row is found by comparing the toggle's accessible name with the title; the result is
    // null when no row matches.
    for (ToggleRow *row : m_toggles) {
        if (row->toggle()->accessibleName() == title)
            return row;
    }
    return nullptr;
}

SettingsCard *CaptureSection::makeMaxRecordingCard()
{
    auto *card = new SettingsCard(this);
    m_maxRecording = SettingsControls::makePopUp(maxRecordingPickerWidth, card);
    for (int minutes : maxRecordingOptions)
        m_maxRecording->addItem(QStringLiteral("%1 min").arg(minutes), minutes);
    card->addItems(
        {new IconTile(QStringLiteral("timer"), card),
         new KitLabel(QStringLiteral("Max recording length"),
                      ViewFont::font(titleSize, ViewFont::Weight::bold), SettingsPalette::rowTitle, card),
         nullptr, m_maxRecording});
    refreshMaxRecording();
    // The item data holds minutes, so choosing "15 min" stores 15.
    connect(m_maxRecording, &QComboBox::activated, this,
            [this](int index) { m_profile.setMaxRecordingMinutes(m_maxRecording->itemData(index).toInt()); });
    connect(&m_profile, &UserProfile::maxRecordingMinutesChanged, this, &CaptureSection::refreshMaxRecording);
    return card;
}

SettingsCard *CaptureSection::makeCleanupStyleCard()
{
    m_cleanupStyleCard = new SettingsCard(this);
    m_cleanupStyle = SettingsControls::makePopUp(cleanupStylePickerWidth, m_cleanupStyleCard);
    // Each item carries its style's raw string, which the activated handler turns back into a
    // style with fromRawValue.
    for (CleanupStyle style : allCases<CleanupStyle>())
        m_cleanupStyle->addItem(cleanupStyleLabel(style), rawValue(style));
    m_cleanupStyleLabel =
        new RowLabel(QStringLiteral("Cleanup style"), QStringLiteral(""), m_cleanupStyleCard);
    m_cleanupStyleCard->addItems({new IconTile(QStringLiteral("list.bullet.rectangle"), m_cleanupStyleCard),
                                  m_cleanupStyleLabel, nullptr, m_cleanupStyle});
    refreshCleanupStyle();
    connect(m_cleanupStyle, &QComboBox::activated, this, [this](int index) {
        // A raw value that fromRawValue cannot parse gives an empty result, and nothing is
        // written.
        if (const auto style = fromRawValue<CleanupStyle>(m_cleanupStyle->itemData(index).toString()))
            m_profile.setCleanupStyle(*style);
    });
    connect(&m_profile, &UserProfile::cleanupStyleChanged, this, &CaptureSection::refreshCleanupStyle);
    return m_cleanupStyleCard;
}

ToggleRow *CaptureSection::addToggle(const QString &symbol, const QString &title, const QString &subtitle,
                                     bool (UserProfile::*read)() const, void (UserProfile::*write)(bool),
                                     void (UserProfile::*changed)())
{
    // The lambdas capture the profile pointer rather than this. Member-function pointers let this
    // one helper serve all three toggles.
    UserProfile *profile = &m_profile;
    auto *row = new ToggleRow(
        symbol, title, subtitle, [profile, read] { return (profile->*read)(); },
        [profile, write](bool on) { (profile->*write)(on); }, this);
    // The row is refreshed whenever the property changes, whoever changed it.
    connect(profile, changed, row, &ToggleRow::refresh);
    m_toggles.append(row);
    return row;
}

void CaptureSection::refreshMaxRecording()
{
    // A stored length none of the options has (set outside the application) selects nothing
    // and is never rewritten here.
    const QSignalBlocker blocker(m_maxRecording);
    // findData returns -1 for a value no item carries, and index -1 leaves the combo with no
    // current item: a stored 20 selects nothing.
    m_maxRecording->setCurrentIndex(m_maxRecording->findData(m_profile.maxRecordingMinutes()));
}

void CaptureSection::refreshCleanupStyle()
{
    const QSignalBlocker blocker(m_cleanupStyle);
    m_cleanupStyle->setCurrentIndex(m_cleanupStyle->findData(rawValue(m_profile.cleanupStyle())));
    // The caption follows the style along with the pop-up; for example, bullets shows "Bulleted
    // list".
    m_cleanupStyleLabel->setSubtitleText(cleanupStyleCaption(m_profile.cleanupStyle()));
}
