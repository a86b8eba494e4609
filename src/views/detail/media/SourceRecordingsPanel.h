#pragma once

#include "model/NoteSourceRecording.h"

#include "views/common/CardFrame.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

class AudioPlayer;
class AudioPlayerFactory;
class KitLabel;
class PaintedButton;

// The recordings a combined note was made from, one row each, any one of them played from its
// start by its row's button.
class SourceRecordingsPanel : public CardFrame
{
    Q_OBJECT

public:
    // The ornament beside each row; it does not follow the audio.
    static const QList<qreal> &miniWaveformLevels();
    static QString rowTitle(const NoteSourceRecording &recording);
    static QString rowDateLine(const NoteSourceRecording &recording);

    SourceRecordingsPanel(const QList<NoteSourceRecording> &recordings, AudioPlayerFactory *players,
                          QWidget *parent = nullptr);
    ~SourceRecordingsPanel() override;

    void togglePlay(const NoteSourceRecording &recording);
    void stopPlayback();
    std::optional<QUuid> playingID() const { return m_playingID; }
    PaintedButton *playButton(qsizetype row) const { return m_playButtons.value(row); }
    // Why the row's recording could not be played at its last click; empty otherwise.
    QString failureText(qsizetype row) const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeRow(const NoteSourceRecording &recording);
    void refreshButtons();
    void showFailure(qsizetype row, const QString &reason);

    QList<NoteSourceRecording> m_recordings;
    AudioPlayerFactory *m_players;
    std::unique_ptr<AudioPlayer> m_player;
    std::optional<QUuid> m_playingID;
    QList<PaintedButton *> m_playButtons;
    QList<KitLabel *> m_failureLabels;
};
