#include "views/detail/media/PlaybackArea.h"

#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/common/ViewColors.h"
#include "views/common/ViewFont.h"
#include "views/detail/media/AudioWaveformTimelineView.h"
#include "views/detail/media/NotePlayback.h"
#include "views/detail/media/PlayFailureText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSidePadding = 20;
constexpr int kRowPadding = 10;
constexpr int kControlSpacing = 14;
constexpr int kPlaySide = 34;
constexpr int kRestartSide = 28;
constexpr qreal kPlayFillOpacity = 0.85;
// Without audio both buttons are drawn faint, the play button's symbol too: on the dark look a
// white symbol at full strength reads as a button that works. The play button's fill keeps the
// faintness it had before its symbol faded with it.
constexpr qreal kDisabledOpacity = 0.45;
constexpr qreal kPlayFillOpacityWithoutAudio = 0.3 / kDisabledOpacity;
} // namespace

PlaybackArea::PlaybackArea(NotePlayback *playback, QWidget *parent)
    : QWidget(parent)
    , m_playback(playback)
    , m_timeline(new AudioWaveformTimelineView(this))
    , m_play(new PaintedButton(QString(), this))
    , m_restart(new PaintedButton(QString(), this))
    , m_status(new KitLabel(QString(), ViewFont::font(11), ViewColors::mutedText, this))
{
    // Beside the buttons of the narrowest pane the note wraps rather than reaching past it.
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_play->setFixedSize(kPlaySide, kPlaySide);
    m_play->setShape(PaintedButton::Shape::roundedRect, 9);
    m_play->setSymbolPixelSize(14);
    m_play->setTextFont(ViewFont::font(14, ViewFont::Weight::bold));
    m_play->setContentColor(ViewColors::white);
    m_play->setToolTip(QStringLiteral("Play"));
    m_play->setDisabledOpacity(kDisabledOpacity);

    m_restart->setFixedSize(kRestartSide, kRestartSide);
    m_restart->setShape(PaintedButton::Shape::roundedRect, 7);
    m_restart->setSymbol(QStringLiteral("arrow.counterclockwise"));
    m_restart->setSymbolPixelSize(13);
    m_restart->setContentColor(ViewColors::secondaryText);
    m_restart->setFill(ViewColors::chipFill);
    m_restart->setToolTip(QStringLiteral("Restart"));
    m_restart->setDisabledOpacity(kDisabledOpacity);

    auto *timelineRow = new QHBoxLayout;
    timelineRow->setContentsMargins(kSidePadding, kRowPadding, kSidePadding, 0);
    timelineRow->addWidget(m_timeline);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(kSidePadding, 0, kSidePadding, kRowPadding);
    controls->setSpacing(kControlSpacing);
    controls->addWidget(m_play, 0, Qt::AlignVCenter);
    controls->addWidget(m_restart, 0, Qt::AlignVCenter);
    // The buttons keep to the row's start; a note shown takes the rest of the row, at its right
    // end, so it breaks into lines only where the row is too short for it.
    controls->addStretch();
    controls->addWidget(m_status, 1, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowPadding);
    layout->addLayout(timelineRow);
    layout->addLayout(controls);

    connect(m_play, &QAbstractButton::clicked, this, [this] { m_playback->togglePlayback(m_audioPath); });
    connect(m_restart, &QAbstractButton::clicked, m_playback, &NotePlayback::restartPlayback);
    connect(m_timeline, &AudioWaveformTimelineView::seekRequested, m_playback, &NotePlayback::seek);
    connect(m_playback, &NotePlayback::stateChanged, this, &PlaybackArea::refresh);
    refresh();
}

void PlaybackArea::setNote(const Note &note)
{
    m_audioPath = note.audioURL ? note.audioURL->toLocalFile() : QString();
    m_noteDuration = note.durationSeconds;
    m_timeline->setScreenshots(note.screenshots);
    m_timeline->setAudioPath(m_audioPath);
    refresh();
}

void PlaybackArea::refresh()
{
    const bool available = audioAvailable();
    m_play->setSymbol(m_playback->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_play->setToolTip(m_playback->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_play->setFill(ViewColors::brandOrange, available ? kPlayFillOpacity : kPlayFillOpacityWithoutAudio);
    m_play->setEnabled(available);
    m_restart->setEnabled(available);
    const QString status = statusText();
    if (m_status->text() != status)
        m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_timeline->setDuration(m_playback->duration() > 0 ? m_playback->duration() : double(m_noteDuration));
    m_timeline->setCurrentTime(m_playback->currentTime());
    m_play->update();
}

QString PlaybackArea::statusText() const
{
    if (!audioAvailable())
        return QStringLiteral("Audio not available");
    if (!m_playback->failureReason().isEmpty())
        return playFailureText(m_playback->failureReason());
    return QString();
}
