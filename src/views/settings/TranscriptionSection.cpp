/*
 * Assembles the transcription settings: a model picker with one ModelCard per model size, a
 * language pop-up and a translate-to-English toggle, all reading and writing the user profile.
 * refreshModels() is the single place that sets each card's selected, loading and enabled state
 * and shows the busy hint. It runs on profile model changes, recording-state changes and the
 * transcriber's status and model changes. Picking a model while a capture is recording or
 * processing does nothing. The language pop-up writes only on a user's choice and is re-synced
 * from the profile.
 */
#include "views/settings/TranscriptionSection.h"

#include "app/AppState.h"
#include "model/UserProfile.h"
#include "services/speech/Transcriber.h"
#include "views/common/CardFrame.h"
#include "views/common/KitLabel.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewFont.h"
#include "views/settings/IconTile.h"
#include "views/settings/ModelCard.h"
#include "views/settings/RowLabel.h"
#include "views/settings/SettingsCard.h"
#include "views/settings/SettingsControls.h"
#include "views/settings/SettingsPalette.h"
#include "views/settings/SettingsSection.h"
#include "views/settings/ToggleRow.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int pickerSpacing = 8;
constexpr int cardSpacing = 4;
// The cards line up with the header's text: a 32-point tile and 12 of spacing.
constexpr int cardIndent = IconTile::side + SettingsCard::spacing;
constexpr qreal titleSize = 13;
constexpr qreal subtitleSize = 11;
constexpr qreal badgeSymbolSize = 8;
constexpr qreal badgeTextSize = 10;
constexpr int languagePickerWidth = 130;

} // namespace

// Built once on first call and shared; the order here is the pop-up's order, with "auto" first.
const QList<TranscriptionSection::Language> &TranscriptionSection::transcriptionLanguages()
{
    static const QList<Language> languages{
        {"auto", "Auto-detect"}, {"en", "English"},  {"fi", "Finnish"}, {"sv", "Swedish"},
        {"de", "German"},        {"fr", "French"},   {"es", "Spanish"}, {"it", "Italian"},
        {"pt", "Portuguese"},    {"ja", "Japanese"}, {"zh", "Chinese"}, {"ko", "Korean"},
        {"ru", "Russian"},
    };
    return languages;
}

TranscriptionSection::TranscriptionSection(AppState &appState, UserProfile &profile, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_profile(profile)
{
    QVBoxLayout *column = SettingsSection::itemColumn(this);
    column->addWidget(makeModelPicker());
    column->addWidget(makeLanguageCard());
    m_translateRow = new ToggleRow(
        QStringLiteral("globe"), QStringLiteral("Translate to English"),
        QStringLiteral("Always output in English regardless of spoken language"),
        [&profile] { return profile.translateToEnglish(); },
        [&profile](bool on) { profile.setTranslateToEnglish(on); }, this);
    // Keeps the toggle in step when the profile changes the setting from elsewhere.
    connect(&profile, &UserProfile::translateToEnglishChanged, m_translateRow, &ToggleRow::refresh);
    column->addWidget(m_translateRow);

    connect(&profile, &UserProfile::transcriptionModelChanged, this, &TranscriptionSection::refreshModels);
    connect(&appState, &AppState::recordingStateChanged, this, &TranscriptionSection::refreshModels);
    // With no transcriber, these signals are never connected and no card is ever shown as loading.
    if (Transcriber *transcriber = appState.transcriber()) {
        connect(transcriber, &Transcriber::statusChanged, this, &TranscriptionSection::refreshModels);
        connect(transcriber, &Transcriber::currentModelChanged, this, &TranscriptionSection::refreshModels);
    }
    // Sets the cards' initial state.
    refreshModels();
}

bool TranscriptionSection::isCaptureBusy() const
{
    const RecordingState state = m_appState.recordingState();
    // Any other recording state counts as idle.
    return state.is(RecordingState::Kind::recording) || state.is(RecordingState::Kind::processing);
}

void TranscriptionSection::selectModel(TranscriberModelSize size)
{
    // The cards are disabled while busy, but the guard here also covers calls that do not come
    // through a card.
    if (isCaptureBusy())
        return;
    m_profile.setTranscriptionModel(size);
    // The profile is written before the running transcriber is asked to switch.
    m_appState.switchTranscriptionModel(size);
}

ModelCard *TranscriptionSection::modelCard(TranscriberModelSize size) const
{
    for (ModelCard *card : m_modelCards) {
        if (card->size() == size)
            return card;
    }
    // Null when no card was made for that size.
    return nullptr;
}

QWidget *TranscriptionSection::makeModelPicker()
{
    auto *picker = new QWidget(this);
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pickerSpacing);
    column->addWidget(makeHeader(picker));

    auto *cards = new QVBoxLayout;
    cards->setSpacing(cardSpacing);
    cards->setContentsMargins(cardIndent, 0, 0, 0);
    for (TranscriberModelSize size : allCases<TranscriberModelSize>()) {
        auto *card = new ModelCard(size, picker);
        // The size is captured by value, so each card selects its own size.
        connect(card, &ModelCard::clicked, this, [this, size] { selectModel(size); });
        m_modelCards.append(card);
        cards->addWidget(card);
    }
    column->addLayout(cards);

    // refreshModels() shows this hint only while a capture is busy.
    m_busyHint = new KitLabel(QStringLiteral("Cannot switch model while recording"),
                              ViewFont::font(subtitleSize), SettingsPalette::rowSubtitle, picker);
    // Indented like the cards, so it lines up under them.
    m_busyHint->setContentsMargins(cardIndent, 0, 0, 0);
    column->addWidget(m_busyHint);
    return picker;
}

QWidget *TranscriptionSection::makeHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SettingsCard::spacing);
    row->addWidget(new IconTile(QStringLiteral("cpu"), SettingsPalette::brandTeal, header));

    auto *text = new QWidget(header);
    auto *textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new KitLabel(QStringLiteral("Transcription Model"),
                                     ViewFont::font(titleSize, ViewFont::Weight::bold),
                                     SettingsPalette::rowTitle, text));

    auto *badge = new CardFrame(text);
    badge->setFill(SettingsPalette::cardFill);
    badge->setOutline(SettingsPalette::cardOutline);
    badge->setCapsule(true);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(6, 2, 6, 2);
    badgeRow->setSpacing(3);
    badgeRow->addWidget(
        new SymbolView(QStringLiteral("lock.fill"), badgeSymbolSize, SettingsPalette::rowSubtitle, 0, badge));
    badgeRow->addWidget(new KitLabel(QStringLiteral("On this computer"),
                                     ViewFont::font(badgeTextSize, ViewFont::Weight::semibold),
                                     SettingsPalette::rowSubtitle, badge));
    titleRow->addWidget(badge);
    titleRow->addStretch(1);
    textColumn->addLayout(titleRow);
    textColumn->addWidget(new KitLabel(QStringLiteral("Larger models are more accurate but slower to load"),
                                       ViewFont::font(subtitleSize), SettingsPalette::rowSubtitle, text));
    row->addWidget(text, 1);
    return header;
}

QWidget *TranscriptionSection::makeLanguageCard()
{
    auto *card = new SettingsCard(this);
    m_languagePicker = SettingsControls::makePopUp(languagePickerWidth, card);
    for (const Language &language : transcriptionLanguages())
        m_languagePicker->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.code));
    card->addItems(
        {new IconTile(QStringLiteral("waveform"), card),
         new RowLabel(QStringLiteral("Language"), QStringLiteral("Language spoken in recordings"), card),
         nullptr, m_languagePicker});
    // Selected before connecting; activated() fires only on a user's choice, so this does not
    // write to the profile.
    refreshLanguage();
    connect(m_languagePicker, &QComboBox::activated, this, [this](int index) {
        m_profile.setTranscriptionLanguage(m_languagePicker->itemData(index).toString());
    });
    connect(&m_profile, &UserProfile::transcriptionLanguageChanged, this,
            &TranscriptionSection::refreshLanguage);
    return card;
}

void TranscriptionSection::refreshModels()
{
    const bool busy = isCaptureBusy();
    const Transcriber *transcriber = m_appState.transcriber();
    for (ModelCard *card : std::as_const(m_modelCards)) {
        // Selection follows the profile while loading follows the transcriber, so while a switch
        // is in progress the two can point to different cards.
        card->setSelected(m_profile.transcriptionModel() == card->size());
        card->setLoading(transcriber && transcriber->currentModel() == card->size() &&
                         transcriber->status().is(Transcriber::Status::Kind::loading));
        card->setEnabled(!busy);
    }
    m_busyHint->setVisible(busy);
}

void TranscriptionSection::refreshLanguage()
{
    const QSignalBlocker blocker(m_languagePicker);
    // A profile code missing from the list gives findData() -1, which leaves the pop-up with no
    // current item.
    m_languagePicker->setCurrentIndex(m_languagePicker->findData(m_profile.transcriptionLanguage()));
}
