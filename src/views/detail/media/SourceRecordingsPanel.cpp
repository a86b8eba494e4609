/*
 * Lists a note's source recordings in a card: a header with their count, then one RecordingRow per
 * recording, with a divider between rows. Each row has a title, a date-and-duration line, a
 * one-line transcript preview, a hidden failure label and a play button. The buttons and failure
 * labels are kept in lists parallel to m_recordings, so index i in each one means the same
 * recording. At most one AudioPlayer is held at a time: togglePlay stops the current one before
 * opening another. stopPlayback runs on finish, on hide and on destruction, and each time resets
 * the button symbols.
 */
#include "views/detail/media/SourceRecordingsPanel.h"

#include "model/TextPreview.h"
#include "platform/AudioPlayer.h"
#include "views/common/DateText.h"
#include "views/common/DividerLine.h"
#include "views/common/Duration.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedBadge.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/common/WholeTextWidth.h"
#include "views/detail/media/CaptionHeader.h"
#include "views/detail/media/PlayFailureText.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kSidePadding = 16;
constexpr int kPlaySide = 30;
// A longer title gives way to the date line too, so both stay readable.
constexpr int kLongestTitleWidth = 240;
// With the 12 shared levels, the bars span 12 * 4 + 11 * 3 = 81 px, centred in the 96 px frame.
constexpr QSize kMiniWaveformFrame(96, 24);
constexpr qreal kMiniBarWidth = 4;
constexpr qreal kMiniBarGap = 3;
constexpr qreal kMiniBarScale = 22;
constexpr qreal kMiniBarMinimum = 5;
constexpr int kOrnamentSpacing = 10;

// A fixed row of little bars beside each recording.
class MiniWaveform : public QWidget
{
public:
    explicit MiniWaveform(const QList<qreal> &values, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_values(values)
    {
        setFixedSize(kMiniWaveformFrame);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewColors::divider.color());
        // The row of bars is centred horizontally in the frame.
        const qreal total = m_values.size() * kMiniBarWidth + (m_values.size() - 1) * kMiniBarGap;
        qreal x = (width() - total) / 2;
        for (qreal value : m_values) {
            // Each bar is 22 times its level but never under 5 px: 0.25 gives 5.5 and 0.82 gives
            // 18.04. The bar is centred vertically.
            const qreal height = std::max(kMiniBarScale * value, kMiniBarMinimum);
            painter.drawRoundedRect(QRectF(x, (this->height() - height) / 2, kMiniBarWidth, height), 2, 2);
            x += kMiniBarWidth + kMiniBarGap;
        }
    }

private:
    QList<qreal> m_values;
};

// A recording's row. On one line the title and its date line sit side by side; where that is
// too wide, the date line goes under the title; where even that is too wide, the row stacks:
// the play button under the text, both texts wrapping and the little waveform, an ornament,
// left out. So no duration is cut and nothing runs past the pane.
class RecordingRow : public QWidget
{
public:
    // Layouts and labels that makeRow builds inside the row. The row only points at them to
    // reshape them.
    struct Parts
    {
        QBoxLayout *row;
        QBoxLayout *titleLine;
        KitLabel *title;
        KitLabel *date;
        QWidget *ornament;
    };

    using QWidget::QWidget;

    void setParts(const Parts &parts)
    {
        m_parts = parts;
        // Both widths are measured once, from the fonts and texts set by then, and are reused on
        // every resize.
        m_titleWidth = std::min(wholeTextWidth(parts.title->font(), parts.title->text()), kLongestTitleWidth);
        m_dateWidth = wholeTextWidth(parts.date->font(), parts.date->text());
        // Setting stacked first makes the switch to oneLine apply every property, instead of
        // stopping at the equal-shape check.
        m_shape = Shape::stacked;
        setShape(Shape::oneLine);
    }

    // The row can always stack into the narrowest pane.
    QSize minimumSizeHint() const override
    {
        // Before setParts the row has no parts to measure.
        if (!m_parts.row)
            return QWidget::minimumSizeHint();
        const QMargins margins = m_parts.row->contentsMargins();
        // The stacked row needs only its margins and the play button: 16 + 16 + 30 = 62 px.
        return {margins.left() + margins.right() + kPlaySide, QWidget::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (!m_parts.row)
            return;
        // besideControls adds 182 px to the text width. A 200 px title and a 150 px date with 8 px
        // spacing need 540 px for one line and 382 px for the date under the title; any narrower
        // width stacks.
        if (width() >= besideControls(m_titleWidth + m_parts.titleLine->spacing() + m_dateWidth))
            setShape(Shape::oneLine);
        else if (width() >= besideControls(std::max(m_titleWidth, m_dateWidth)))
            setShape(Shape::dateUnderTitle);
        else
            setShape(Shape::stacked);
    }

private:
    enum class Shape { oneLine, dateUnderTitle, stacked };

    // The row's width with text of this width beside the play button and the ornament.
    int besideControls(int textWidth) const
    {
        // Adds the margins, the row spacing, the play button, the ornament spacing and the
        // waveform frame around the text width.
        const QMargins margins = m_parts.row->contentsMargins();
        return margins.left() + textWidth + m_parts.row->spacing() + kPlaySide + kOrnamentSpacing +
            kMiniWaveformFrame.width() + margins.right();
    }

    void setShape(Shape shape)
    {
        // Resizes come often; an unchanged shape leaves the layouts alone.
        if (shape == m_shape)
            return;
        m_shape = shape;
        const bool stacked = shape == Shape::stacked;
        const auto direction = [](bool down) {
            return down ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        };
        // Stacked, the text goes above the controls.
        m_parts.row->setDirection(direction(stacked));
        // The date goes under the title in both dateUnderTitle and stacked.
        m_parts.titleLine->setDirection(direction(shape != Shape::oneLine));
        m_parts.ornament->setVisible(!stacked);
        // Outside the stacked shape, each text is held to one line and to at least its measured
        // width, the widths the thresholds in resizeEvent assume.
        m_parts.title->setMaximumLines(stacked ? 0 : 1);
        m_parts.title->setMinimumWidth(stacked ? 0 : m_titleWidth);
        m_parts.date->setMaximumLines(stacked ? 0 : 1);
        m_parts.date->setMinimumWidth(stacked ? 0 : m_dateWidth);
    }

    Parts m_parts{};
    int m_titleWidth = 0;
    int m_dateWidth = 0;
    Shape m_shape = Shape::stacked;
};

} // namespace

const QList<qreal> &SourceRecordingsPanel::miniWaveformLevels()
{
    // Built once and shared by every row, so each recording shows the same ornament.
    static const QList<qreal> levels{0.25, 0.45, 0.72, 0.38, 0.58, 0.82, 0.34, 0.5, 0.7, 0.42, 0.62, 0.3};
    return levels;
}

QString SourceRecordingsPanel::rowTitle(const NoteSourceRecording &recording)
{
    // A missing or empty title falls back to a generic one.
    if (recording.title && !recording.title->isEmpty())
        return *recording.title;
    return QStringLiteral("Source recording");
}

QString SourceRecordingsPanel::rowDateLine(const NoteSourceRecording &recording)
{
    // The date and short time, a middle dot, then the formatted duration.
    return DateText::abbreviatedDateShortTime(recording.createdAt) + QStringLiteral(" \u00b7 ") +
        formatDuration(recording.durationSeconds);
}

SourceRecordingsPanel::SourceRecordingsPanel(const QList<NoteSourceRecording> &recordings,
                                             AudioPlayerFactory *players, QWidget *parent)
    : CardFrame(parent)
    , m_recordings(recordings)
    , m_players(players)
{
    setFill(ViewColors::columnBackground);
    setOutline(ViewColors::divider);
    setCornerRadius(8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    for (qsizetype i = 0; i < m_recordings.size(); ++i) {
        // Dividers go only between rows.
        if (i > 0)
            layout->addWidget(new DividerLine(ViewColors::divider, 0.5, this));
        layout->addWidget(makeRow(m_recordings[i]));
    }
    // Gives every button its first play symbol and tooltip.
    refreshButtons();
}

SourceRecordingsPanel::~SourceRecordingsPanel()
{
    // Stops any recording still playing before the panel goes.
    stopPlayback();
}

QWidget *SourceRecordingsPanel::makeHeader()
{
    auto *symbol = new SymbolView(QStringLiteral("waveform"), 11, ViewColors::brandOrange, 0);
    auto *caption = new KitLabel(QStringLiteral("Source recordings"),
                                 ViewFont::caption(10, ViewFont::Weight::heavy, 1.2), ViewColors::mutedText);
    auto *count = new PaintedBadge(QString::number(m_recordings.size()));
    count->setTextFont(ViewFont::font(11, ViewFont::Weight::heavy));
    count->setContentColor(ViewColors::brandOrange);
    count->setFill(ViewColors::brandOrange, 0.1, 6);
    count->setPadding(QMargins(7, 0, 7, 0));
    count->setContentHeight(22);
    auto *header = new CaptionHeader(symbol, caption, count, 8, this);
    header->setContentsMargins(kSidePadding, 14, kSidePadding, 8);
    return header;
}

QWidget *SourceRecordingsPanel::makeRow(const NoteSourceRecording &recording)
{
    auto *rowWidget = new RecordingRow(this);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(kSidePadding, 12, kSidePadding, 12);
    row->setSpacing(14);

    auto *text = new QVBoxLayout;
    text->setSpacing(5);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *title = new KitLabel(rowTitle(recording), ViewFont::font(13, ViewFont::Weight::bold),
                               ViewColors::primaryText, rowWidget);
    title->setObjectName(QStringLiteral("recordingTitle"));
    auto *date = new KitLabel(rowDateLine(recording), ViewFont::font(11, ViewFont::Weight::semibold),
                              ViewColors::mutedText, rowWidget);
    date->setObjectName(QStringLiteral("recordingDate"));
    // The date line is as wide as the row's shape makes it; a long title does not widen it.
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(title);
    // The date takes the title line's spare width.
    titleLine->addWidget(date, 1);
    text->addLayout(titleLine);
    // The preview is the whole transcript of a recording's note; one line shows its start.
    auto *preview =
        new KitLabel(recording.transcriptPreview.left(TextPreview::length(1)),
                     ViewFont::font(12, ViewFont::Weight::medium), ViewColors::secondaryText, rowWidget);
    preview->setObjectName(QStringLiteral("recordingPreview"));
    preview->setMaximumLines(1);
    text->addWidget(preview);
    auto *failure = new KitLabel(QString(), ViewFont::font(12, ViewFont::Weight::medium),
                                 ViewColors::secondaryText, rowWidget);
    failure->setWordWrap(true);
    failure->hide();
    text->addWidget(failure);
    // Rows are appended in m_recordings order, so this label's index is its recording's index.
    m_failureLabels.append(failure);
    row->addLayout(text, 1);

    auto *play = new PaintedButton(QString(), rowWidget);
    play->setFixedSize(kPlaySide, kPlaySide);
    play->setShape(PaintedButton::Shape::roundedRect, 8);
    play->setFill(ViewColors::brandOrange, 0.82);
    play->setContentColor(ViewColors::white);
    play->setSymbolPixelSize(12);
    // Captures the recording by value; togglePlay compares its id with the one playing.
    connect(play, &QAbstractButton::clicked, this, [this, recording] { togglePlay(recording); });
    m_playButtons.append(play);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(kOrnamentSpacing);
    controls->addWidget(play);
    auto *ornament = new MiniWaveform(miniWaveformLevels(), rowWidget);
    controls->addWidget(ornament);
    controls->addStretch(); // stacked, the play button stays at the leading edge
    row->addLayout(controls);
    // Called last, once the texts and layouts are final, because setParts measures the texts and
    // applies the first shape.
    rowWidget->setParts({row, titleLine, title, date, ornament});
    return rowWidget;
}

void SourceRecordingsPanel::togglePlay(const NoteSourceRecording &recording)
{
    // Row -1 matches no label, so every shown failure is cleared.
    showFailure(-1, QString());
    // Clicking the recording that is playing only stops it.
    if (m_playingID == recording.id) {
        stopPlayback();
        return;
    }
    stopPlayback();
    QString reason;
    // A null player means the open failed; the factory gives the reason through the out parameter.
    std::unique_ptr<AudioPlayer> player = m_players->open(recording.audioURL.toLocalFile(), &reason);
    if (!player) {
        // indexOf finds the row by NoteSourceRecording equality. If it returns -1, no label shows.
        showFailure(m_recordings.indexOf(recording), reason);
        return;
    }
    // A recording that plays to its end gives its row the play symbol back.
    connect(player.get(), &AudioPlayer::finished, this, &SourceRecordingsPanel::stopPlayback);
    player->play();
    m_player = std::move(player);
    // The id is set only once playback has started, so a failed open leaves no row marked as
    // playing.
    m_playingID = recording.id;
    refreshButtons();
}

void SourceRecordingsPanel::stopPlayback()
{
    // With no player held, this still clears the id and resets the buttons.
    if (m_player)
        m_player->stop();
    m_player.reset();
    m_playingID.reset();
    refreshButtons();
}

void SourceRecordingsPanel::hideEvent(QHideEvent *event)
{
    // A hidden panel stops its recording, so audio never plays from a panel out of view.
    stopPlayback();
    CardFrame::hideEvent(event);
}

void SourceRecordingsPanel::refreshButtons()
{
    for (qsizetype i = 0; i < m_playButtons.size(); ++i) {
        // An empty m_playingID matches no recording, so every button shows play.
        const bool playing = m_playingID == m_recordings[i].id;
        m_playButtons[i]->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
        m_playButtons[i]->setToolTip(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    }
}

QString SourceRecordingsPanel::failureText(qsizetype row) const
{
    // value returns null for an index out of range, and a hidden label counts as no failure.
    const KitLabel *label = m_failureLabels.value(row);
    return label && !label->isHidden() ? label->text() : QString();
}

// One row at a time tells why its recording did not play: the one clicked last.
void SourceRecordingsPanel::showFailure(qsizetype row, const QString &reason)
{
    // Only the label at `row` gets text and shows; every other label is emptied and hidden.
    for (qsizetype i = 0; i < m_failureLabels.size(); ++i) {
        const bool failed = i == row;
        m_failureLabels[i]->setText(failed ? playFailureText(reason) : QString());
        m_failureLabels[i]->setVisible(failed);
    }
}
