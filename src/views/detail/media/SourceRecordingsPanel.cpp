#include "views/detail/media/SourceRecordingsPanel.h"

#include "platform/AudioPlayer.h"
#include "views/common/DateText.h"
#include "views/common/DividerLine.h"
#include "views/common/Duration.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/SymbolView.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kSidePadding = 16;
constexpr int kPlaySide = 30;
// A longer title gives way to the date line too, so both stay readable.
constexpr int kLongestTitleWidth = 240;
constexpr QSize kMiniWaveformFrame(96, 24);
constexpr qreal kMiniBarWidth = 4;
constexpr qreal kMiniBarGap = 3;
constexpr qreal kMiniBarScale = 22;
constexpr qreal kMiniBarMinimum = 5;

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
        const qreal total = m_values.size() * kMiniBarWidth + (m_values.size() - 1) * kMiniBarGap;
        qreal x = (width() - total) / 2;
        for (qreal value : m_values) {
            const qreal height = std::max(kMiniBarScale * value, kMiniBarMinimum);
            painter.drawRoundedRect(QRectF(x, (this->height() - height) / 2, kMiniBarWidth, height), 2, 2);
            x += kMiniBarWidth + kMiniBarGap;
        }
    }

private:
    QList<qreal> m_values;
};

} // namespace

const QList<qreal> &SourceRecordingsPanel::miniWaveformLevels()
{
    static const QList<qreal> levels{0.25, 0.45, 0.72, 0.38, 0.58, 0.82, 0.34, 0.5, 0.7, 0.42, 0.62, 0.3};
    return levels;
}

QString SourceRecordingsPanel::rowTitle(const NoteSourceRecording &recording)
{
    if (recording.title && !recording.title->isEmpty())
        return *recording.title;
    return QStringLiteral("Source recording");
}

QString SourceRecordingsPanel::rowDateLine(const NoteSourceRecording &recording)
{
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
        if (i > 0)
            layout->addWidget(new DividerLine(ViewColors::divider, 0.5, this));
        layout->addWidget(makeRow(m_recordings[i]));
    }
    refreshButtons();
}

SourceRecordingsPanel::~SourceRecordingsPanel()
{
    stopPlayback();
}

QWidget *SourceRecordingsPanel::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(kSidePadding, 14, kSidePadding, 8);
    row->setSpacing(8);

    row->addWidget(new SymbolView(QStringLiteral("waveform"), 11, ViewColors::brandOrange, 0, header));
    row->addWidget(new KitLabel(QStringLiteral("Source recordings"),
                                ViewFont::caption(10, ViewFont::Weight::heavy, 1.2), ViewColors::mutedText,
                                header));

    auto *count = new PaintedButton(QString::number(m_recordings.size()), header);
    count->setTextFont(ViewFont::font(11, ViewFont::Weight::heavy));
    count->setContentColor(ViewColors::brandOrange);
    count->setFill(ViewColors::brandOrange, 0.1);
    count->setShape(PaintedButton::Shape::roundedRect, 6);
    count->setPadding(QMargins(7, 0, 7, 0));
    count->setContentHeight(22);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(count);
    row->addStretch();
    return header;
}

QWidget *SourceRecordingsPanel::makeRow(const NoteSourceRecording &recording)
{
    auto *rowWidget = new QWidget(this);
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(kSidePadding, 12, kSidePadding, 12);
    row->setSpacing(14);

    auto *text = new QVBoxLayout;
    text->setSpacing(5);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    auto *title = new KitLabel(rowTitle(recording), ViewFont::font(13, ViewFont::Weight::bold),
                               ViewColors::primaryText, rowWidget);
    title->setMaximumLines(1);
    title->setMinimumWidth(
        std::min(QFontMetrics(title->font()).horizontalAdvance(title->text()) + 1, kLongestTitleWidth));
    auto *date = new KitLabel(rowDateLine(recording), ViewFont::font(11, ViewFont::Weight::semibold),
                              ViewColors::mutedText, rowWidget);
    date->setMaximumLines(1);
    // The title keeps its room; the date line gives way first.
    date->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(title);
    titleLine->addWidget(date, 1);
    text->addLayout(titleLine);
    auto *preview = new KitLabel(recording.transcriptPreview, ViewFont::font(12, ViewFont::Weight::medium),
                                 ViewColors::secondaryText, rowWidget);
    preview->setMaximumLines(1);
    text->addWidget(preview);
    row->addLayout(text, 1);

    auto *play = new PaintedButton(QString(), rowWidget);
    play->setFixedSize(kPlaySide, kPlaySide);
    play->setShape(PaintedButton::Shape::roundedRect, 8);
    play->setFill(ViewColors::brandOrange, 0.82);
    play->setContentColor(ViewColors::white);
    play->setSymbolPixelSize(12);
    connect(play, &QAbstractButton::clicked, this, [this, recording] { togglePlay(recording); });
    m_playButtons.append(play);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(10);
    controls->addWidget(play);
    controls->addWidget(new MiniWaveform(miniWaveformLevels(), rowWidget));
    row->addLayout(controls);
    return rowWidget;
}

void SourceRecordingsPanel::togglePlay(const NoteSourceRecording &recording)
{
    if (m_playingID == recording.id) {
        stopPlayback();
        return;
    }
    stopPlayback();
    const QString path = recording.audioURL.toLocalFile();
    if (!QFileInfo::exists(path))
        return;
    std::unique_ptr<AudioPlayer> player = m_players->open(path);
    if (!player)
        return;
    // A recording that plays to its end gives its row the play symbol back.
    connect(player.get(), &AudioPlayer::finished, this, &SourceRecordingsPanel::stopPlayback);
    player->play();
    m_player = std::move(player);
    m_playingID = recording.id;
    refreshButtons();
}

void SourceRecordingsPanel::stopPlayback()
{
    if (m_player)
        m_player->stop();
    m_player.reset();
    m_playingID.reset();
    refreshButtons();
}

void SourceRecordingsPanel::hideEvent(QHideEvent *event)
{
    stopPlayback();
    CardFrame::hideEvent(event);
}

void SourceRecordingsPanel::refreshButtons()
{
    for (qsizetype i = 0; i < m_playButtons.size(); ++i) {
        const bool playing = m_playingID == m_recordings[i].id;
        m_playButtons[i]->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
        m_playButtons[i]->setToolTip(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    }
}
