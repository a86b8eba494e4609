/*
 * Builds a modal confirmation dialog for combining notes, stacked top to bottom: a header with the
 * count, an editable title, four total cards, one row per source note, a footnote, a hidden
 * failure line, and Cancel and Create buttons. The buttons and reject() only emit cancelRequested
 * or confirmRequested; the dialog does not close itself. The caller reads title(), calls
 * setCombining while the work runs and setFailure with any error. The width stays fixed at 520,
 * and fitHeight recomputes the height whenever the failure line changes.
 */
#include "views/main/CombineNotesConfirmationSheet.h"

#include "model/NoiseMarkers.h"
#include "model/TextPreview.h"
#include "views/common/CardFrame.h"
#include "views/common/DateText.h"
#include "views/common/DividerLine.h"
#include "views/common/Duration.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/PaletteRoles.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using Weight = ViewFont::Weight;

namespace {

constexpr int sheetWidth = 520;
constexpr int sheetPadding = 22;
constexpr int sheetSpacing = 18;
constexpr qreal captionTracking = 1.2;
constexpr int fieldHeight = 38;
constexpr int buttonHeight = 32;

} // namespace

// Sections are added in display order; construction creates m_titleField, m_failure and
// m_confirmButton, which title(), failure(), setFailure and setCombining rely on.
CombineNotesConfirmationSheet::CombineNotesConfirmationSheet(const QList<Note> &notes, const QString &title,
                                                             QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Combine notes"));
    setModal(true);
    setFixedWidth(sheetWidth);
    setAutoFillBackground(true);
    // The sheet's fill comes from the sheetBackground colour through the Window role;
    // autoFillBackground is what makes the dialog paint it.
    PaletteRoles::follow(this, {{QPalette::Window, ViewColors::sheetBackground}});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    layout->setSpacing(sheetSpacing);
    layout->addWidget(buildHeader(int(notes.size())));
    layout->addWidget(buildTitleField(title));
    // Totals are computed once from the notes passed in; nothing here updates them later.
    layout->addWidget(buildTotals(totalsOf(notes)));
    layout->addWidget(buildSourceList(notes));
    auto *footnote =
        new KitLabel(QStringLiteral("Original notes are deleted only after the combined note is saved. "
                                    "Their audio files stay available as separate source recordings."),
                     ViewFont::font(12, Weight::medium), ViewColors::secondaryText);
    footnote->setWordWrap(true);
    layout->addWidget(footnote);
    // The failure label starts hidden and takes no space until setFailure gives it a non-empty
    // message.
    m_failure = new KitLabel(QString(), ViewFont::font(12, Weight::semibold), ViewColors::brandRed);
    m_failure->setObjectName(QStringLiteral("combineFailure"));
    m_failure->setWordWrap(true);
    m_failure->hide();
    layout->addWidget(m_failure);
    layout->addWidget(buildButtons());
    // Called last, so the height covers every section just added.
    fitHeight();
}

// Word-wrapped labels make the height depend on width, so it is asked of the layout at 520; fixing
// it also keeps the sheet from being resized vertically.
void CombineNotesConfirmationSheet::fitHeight()
{
    // Exactly 520 wide; the height follows the content at that width.
    setFixedHeight(layout()->totalHeightForWidth(sheetWidth));
}

// Sums each field over all notes: two notes of 90 and 45 seconds holding 1 and 2 recordings give 2
// notes, 3 recordings and 135 seconds.
CombineNotesConfirmationSheet::Totals CombineNotesConfirmationSheet::totalsOf(const QList<Note> &notes)
{
    Totals totals;
    totals.notes = int(notes.size());
    for (const Note &note : notes) {
        totals.recordings += int(note.sourceRecordingCount());
        totals.screenshots += int(note.screenshots.size());
        totals.seconds += note.durationSeconds;
    }
    return totals;
}

QString CombineNotesConfirmationSheet::rowTitle(const Note &note)
{
    // A title that is set but empty falls through to the transcript preview, as a missing title
    // does.
    if (note.title && !note.title->isEmpty())
        return *note.title;
    // One line of the sheet shows only the start of a transcript, which may be megabytes long.
    return NoiseMarkers::displayTextPreview(note.transcriptClean, note.transcriptRaw,
                                            TextPreview::length(1, sheetWidth));
}

QString CombineNotesConfirmationSheet::rowDetails(const Note &note)
{
    return DateText::abbreviatedDateShortTime(note.createdAt) + QStringLiteral(" \u00b7 ") +
        formatDuration(note.durationSeconds);
}

QWidget *CombineNotesConfirmationSheet::buildHeader(int count)
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // %1 takes the note count, so two notes give "Combine 2 notes".
    layout->addWidget(new KitLabel(QStringLiteral("Combine %1 notes").arg(count),
                                   ViewFont::font(20, Weight::heavy), ViewColors::primaryText));
    auto *explanation = new KitLabel(
        QStringLiteral(
            "Review the combined note title before Vellicot creates it and removes the originals."),
        ViewFont::font(13, Weight::medium), ViewColors::secondaryText);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    return header;
}

QWidget *CombineNotesConfirmationSheet::buildTitleField(const QString &title)
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new KitLabel(QStringLiteral("Title"),
                                   ViewFont::caption(10, Weight::heavy, captionTracking),
                                   ViewColors::mutedText));

    auto *frame = new CardFrame;
    frame->setFill(ViewColors::sheetBackground);
    frame->setOutline(ViewColors::divider);
    frame->setCornerRadius(7);
    // The frame, not the borderless line edit, gives the field its 38-pixel height, rounded
    // corners and outline.
    frame->setFixedHeight(fieldHeight);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(12, 0, 12, 0);
    // Starts with the suggested title, which the user may change before confirming; title() reads
    // the current text back.
    m_titleField = new QLineEdit(title);
    m_titleField->setObjectName(QStringLiteral("combineTitleField"));
    m_titleField->setPlaceholderText(QStringLiteral("Combined note title"));
    m_titleField->setFrame(false);
    m_titleField->setFont(ViewFont::font(14, Weight::semibold));
    PaletteRoles::follow(m_titleField,
                         {{QPalette::Base, ViewColors::white, 0.0},
                          {QPalette::Text, ViewColors::primaryText},
                          {QPalette::PlaceholderText, ViewColors::mutedText}});
    // textEdited fires only on user edits, not on programmatic setText, so the initial title is
    // never reported through titleEdited.
    connect(m_titleField, &QLineEdit::textEdited, this, &CombineNotesConfirmationSheet::titleEdited);
    frameLayout->addWidget(m_titleField);
    layout->addWidget(frame);
    return section;
}

QWidget *CombineNotesConfirmationSheet::buildTotals(const Totals &totals)
{
    struct Card
    {
        const char *symbol;
        QString value;
        const char *label;
    };
    const Card cards[] = {
        {"doc.text", QString::number(totals.notes), "notes"},
        {"waveform", QString::number(totals.recordings), "recordings"},
        {"camera.fill", QString::number(totals.screenshots), "screenshots"},
        {"clock.fill", formatDuration(totals.seconds), "total"},
    };
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (const Card &card : cards) {
        auto *frame = new CardFrame;
        frame->setFill(ViewColors::columnBackground);
        frame->setOutline(ViewColors::divider);
        frame->setCornerRadius(7);
        auto *cardLayout = new QHBoxLayout(frame);
        cardLayout->setContentsMargins(10, 10, 10, 10);
        cardLayout->setSpacing(8);
        cardLayout->addWidget(
            new SymbolView(QString::fromLatin1(card.symbol), 11, ViewColors::brandOrange, 0));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(
            new KitLabel(card.value, ViewFont::font(13, Weight::heavy), ViewColors::primaryText));
        texts->addWidget(new KitLabel(QString::fromLatin1(card.label), ViewFont::font(10, Weight::bold),
                                      ViewColors::mutedText));
        cardLayout->addLayout(texts);
        cardLayout->addStretch();
        // Stretch factor 1 on every card shares the row's width equally among the four.
        layout->addWidget(frame, 1);
    }
    return row;
}

QWidget *CombineNotesConfirmationSheet::buildSourceList(const QList<Note> &notes)
{
    auto *frame = new CardFrame;
    frame->setFill(ViewColors::columnBackground);
    frame->setOutline(ViewColors::divider);
    frame->setCornerRadius(8);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *heading =
        new KitLabel(QStringLiteral("Source recordings"),
                     ViewFont::caption(10, Weight::heavy, captionTracking), ViewColors::mutedText);
    heading->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(heading);
    // Rows follow the order of the notes as given.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Note &note = notes.at(i);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 10, 12, 10);
        rowLayout->setSpacing(10);
        // A note with no source recordings gets the slashed waveform in the muted colour instead
        // of the orange one.
        const bool hasAudio = note.sourceRecordingCount() > 0;
        rowLayout->addWidget(
            new SymbolView(hasAudio ? QStringLiteral("waveform") : QStringLiteral("waveform.slash"), 12,
                           hasAudio ? ViewColors::brandOrange : ViewColors::mutedText, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *title = new KitLabel(rowTitle(note), ViewFont::font(12, Weight::bold), ViewColors::primaryText);
        // One line only, so a long title or transcript preview cannot make the row taller.
        title->setMaximumLines(1);
        texts->addWidget(title);
        texts->addWidget(
            new KitLabel(rowDetails(note), ViewFont::font(11, Weight::semibold), ViewColors::mutedText));
        rowLayout->addLayout(texts, 1);
        layout->addWidget(row);
        // A divider between rows, none after the last.
        if (note.id != notes.last().id)
            layout->addWidget(new DividerLine(ViewColors::divider, 0.5));
    }
    return frame;
}

QWidget *CombineNotesConfirmationSheet::buildButtons()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();

    auto *cancel = new PaintedButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("combineCancelButton"));
    cancel->setTextFont(ViewFont::font(12, Weight::bold));
    cancel->setContentColor(ViewColors::secondaryText);
    cancel->setFill(ViewColors::chipFill);
    cancel->setShape(PaintedButton::Shape::roundedRect, 7);
    cancel->setPadding(QMargins(14, 0, 14, 0));
    cancel->setContentHeight(buttonHeight);
    // Cancel only emits; closing the dialog is left to whoever listens.
    connect(cancel, &PaintedButton::clicked, this, &CombineNotesConfirmationSheet::cancelRequested);
    layout->addWidget(cancel);

    // Kept as a member so setCombining can relabel and disable it later.
    m_confirmButton = new PaintedButton(QStringLiteral("Create Combined Note"));
    m_confirmButton->setObjectName(QStringLiteral("combineConfirmButton"));
    m_confirmButton->setTextFont(ViewFont::font(12, Weight::bold));
    m_confirmButton->setContentColor(ViewColors::white);
    m_confirmButton->setFill(ViewColors::brandOrange);
    m_confirmButton->setShape(PaintedButton::Shape::roundedRect, 7);
    m_confirmButton->setPadding(QMargins(14, 0, 14, 0));
    m_confirmButton->setContentHeight(buttonHeight);
    m_confirmButton->setDisabledOpacity(0.6);
    connect(m_confirmButton, &PaintedButton::clicked, this, &CombineNotesConfirmationSheet::confirmRequested);
    layout->addWidget(m_confirmButton);
    return row;
}

QString CombineNotesConfirmationSheet::title() const
{
    return m_titleField->text();
}

void CombineNotesConfirmationSheet::setCombining(bool combining)
{
    m_combining = combining;
    // While combining, the button reads "Combining..." and is disabled, so a second click cannot
    // start another combine. updateGeometry lets the row resize for the different text length.
    m_confirmButton->setText(combining ? QStringLiteral("Combining...")
                                       : QStringLiteral("Create Combined Note"));
    m_confirmButton->setEnabled(!combining);
    m_confirmButton->updateGeometry();
}

void CombineNotesConfirmationSheet::setFailure(const QString &message)
{
    // Returns early when neither the text nor the visibility would change, avoiding a needless
    // refit. isVisibleTo is used because the dialog itself may not be shown yet.
    if (message == m_failure->text() && m_failure->isVisibleTo(this) == !message.isEmpty())
        return;
    m_failure->setText(message);
    m_failure->setVisible(!message.isEmpty());
    // Showing, hiding or rewrapping the message changes the height the content needs.
    fitHeight();
}

QString CombineNotesConfirmationSheet::failure() const
{
    // Empty whenever the label is hidden, matching setFailure's rule that only a non-empty message
    // shows it.
    return m_failure->isVisibleTo(this) ? m_failure->text() : QString();
}

// Overrides QDialog::reject without calling it, so Escape or the close button does not close the
// dialog here; it only emits cancelRequested.
void CombineNotesConfirmationSheet::reject()
{
    // Escape and the window's close button cancel like the Cancel button; the column closes us.
    Q_EMIT cancelRequested();
}
