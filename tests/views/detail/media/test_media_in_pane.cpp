#include "app/AppStateFixture.h"

#include "AudioFixture.h"
#include "MediaShots.h"

#include "app/Appearance.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileManager.h"
#include "storage/NoteStore.h"
#include "views/common/PaintedButton.h"
#include "views/detail/media/AudioWaveformTimelineView.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/media/PlaybackArea.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/media/SourceRecordingsPanel.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"

#include "WaitUntil.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The media widgets in their places in the detail pane.
class MediaInPane : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        make();
    }

    Note noteWithMedia()
    {
        std::vector<float> speech(16000 * 20);
        for (size_t i = 0; i < speech.size(); ++i)
            speech[i] =
                float(std::sin(double(i) / 40.0) * (0.2 + 0.8 * std::fabs(std::sin(double(i) / 9000.0))));
        const QString audio = m_dir.filePath(u"note.caf"_s);
        EXPECT_TRUE(writeCaf(audio, speech, 1, 16000));
        m_players.addFile(audio, 20);
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime);
        note.durationSeconds = 20;
        note.title = u"Pricing page review"_s;
        note.transcriptRaw = u"The pricing page needs a second pass before Friday."_s;
        note.transcriptClean = note.transcriptRaw;
        note.audioURL = QUrl::fromLocalFile(audio);
        int index = 0;
        for (const auto &[seconds, colour] : {std::pair{4.0, 0x4f6fb5}, std::pair{12.0, 0x2f7f74}}) {
            QImage image(QSize(1280, 800), QImage::Format_RGB32);
            image.fill(QColor(colour));
            const QString path = m_dir.filePath(u"shot%1.png"_s.arg(++index));
            image.save(path, "PNG");
            note.screenshots.append(
                NoteScreenshot{QUuid::createUuid(), note.id, QUrl::fromLocalFile(path), seconds});
        }
        return storeNote(note);
    }

    QTemporaryDir m_dir;
    FakeAudioPlayerFactory m_players;
    FakeClipboard m_clipboard;
    FakeFileManager m_files;
};

// The main window's narrowest width leaves the pane about 210 px: every line of the reading
// state wraps into it, as nothing can be scrolled sideways to reach what is cut off.
TEST_F(MediaInPane, AtTheNarrowestWindowNothingReachesPastThePane)
{
    Note note;
    note.id = QUuid::createUuid();
    note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime);
    note.durationSeconds = 125;
    note.transcriptRaw = u"We went through the roadmap item by item, agreed on the owners."_s;
    note.transcriptClean = u"We went through the roadmap item by item and agreed on the owners."_s;
    note.audioURL = QUrl::fromLocalFile(m_dir.filePath(u"missing.caf"_s));
    note = storeNote(note);
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.show();
    pane.setNote(note);
    ASSERT_TRUE(waitUntil([&] { return pane.findChild<ScreenshotTimelineView *>() != nullptr; }));
    pane.setMinimumWidth(1);
    pane.resize(210, 640);
    QTest::qWait(50); // the nested layouts settle over a few passes of the event loop
    for (const QWidget *child : pane.findChildren<QWidget *>()) {
        if (!child->isVisibleTo(&pane) || child->isWindow())
            continue;
        std::string chain;
        for (const QWidget *w = child; w && w != &pane; w = w->parentWidget())
            chain += std::string(w->metaObject()->className()) + " < ";
        EXPECT_LE(child->mapTo(&pane, QPoint(child->width(), 0)).x(), pane.width()) << chain;
    }
    for (const QString look : {u"light"_s, u"dark"_s}) {
        Settings::shared().setValue(Appearance::appearanceKey, look);
        QTest::qWait(20);
        saveShot(pane, u"detail-narrowest-pane-"_s + look);
    }
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}

TEST_F(MediaInPane, ThePaneShowsPlaybackAndScreenshotsAndStopsOnAnotherNote)
{
    const Note note = noteWithMedia();
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.resize(760, 720);
    pane.show();
    pane.setNote(note);
    auto *area = pane.findChild<PlaybackArea *>();
    ASSERT_TRUE(area);
    ASSERT_TRUE(waitUntil([&] { return pane.findChild<ScreenshotTimelineView *>() != nullptr; }));
    EXPECT_EQ(pane.findChild<ScreenshotTimelineView *>()->tiles().size(), 2);
    EXPECT_FALSE(pane.findChild<SourceRecordingsPanel *>());

    QTest::mouseClick(area->playButton(), Qt::LeftButton);
    ASSERT_TRUE(m_players.lastPlayer());
    EXPECT_TRUE(m_players.lastPlayer()->isPlaying());
    pane.setNote(std::nullopt);
    EXPECT_FALSE(m_players.lastPlayer()) << "another note drops the player";

    for (const bool dark : {false, true}) {
        Settings::shared().setValue(Appearance::appearanceKey, dark ? u"dark"_s : u"light"_s);
        VellicotDetailPane shown(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
        shown.resize(760, 720);
        shown.show();
        shown.setNote(note);
        waitUntil([&] {
            auto *timeline = shown.findChild<ScreenshotTimelineView *>();
            return timeline &&
                std::all_of(timeline->tiles().begin(), timeline->tiles().end(),
                            [](auto *tile) { return tile->hasThumbnail(); }) &&
                !shown.findChild<PlaybackArea *>()->timeline()->samples().isEmpty();
        });
        saveShot(shown, dark ? u"detail-media-pane-dark"_s : u"detail-media-pane-light"_s);
    }
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}

// A reload of the shown note (a new category, a screenshot added) updates the card in place:
// the recording playing goes on, the task check marks stay and the open preview stays open.
TEST_F(MediaInPane, AReloadKeepsWhatTheCardHasGoing)
{
    Note note = noteWithMedia();
    note.category = NoteCategory::task;
    note.transcriptClean = u"Call Anna about the invoice. Book the train to Lyon."_s;
    const QString second = m_dir.filePath(u"second.caf"_s);
    m_players.addFile(note.audioURL->toLocalFile(), 20);
    m_players.addFile(second, 20);
    std::vector<float> tone(16000, 0.1f);
    ASSERT_TRUE(writeCaf(second, tone, 1, 16000));
    note.sourceRecordings = {
        {QUuid::createUuid(), QUuid::createUuid(), u"one"_s, note.createdAt, 20, *note.audioURL, u"one"_s},
        {QUuid::createUuid(), QUuid::createUuid(), u"two"_s, note.createdAt, 1, QUrl::fromLocalFile(second),
         u"two"_s}};
    note = storeNote(note);
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.resize(760, 720);
    pane.show();
    pane.setNote(note);

    auto *panel = pane.findChild<SourceRecordingsPanel *>();
    ASSERT_TRUE(panel);
    panel->togglePlay(note.sourceRecordings[1]);
    ASSERT_EQ(panel->playingID(), note.sourceRecordings[1].id);
    TranscriptCard *card = pane.transcriptCard();
    ASSERT_EQ(card->taskRows().size(), 2);
    card->taskRows()[1]->toggle();
    auto *timeline = pane.findChild<ScreenshotTimelineView *>();
    timeline->openPreview(note.screenshots[1]);
    ASSERT_TRUE(timeline->preview() && timeline->preview()->isVisible());

    bool done = false;
    auto changing = [&]() -> QCoro::Task<> {
        auto refiling = pane.setCategory(AnyCategory::system(NoteCategory::task));
        co_await refiling;
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        auto attaching = app->attachScreenshot(image, note.id);
        co_await attaching;
        done = true;
    };
    auto running = changing();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(waitUntil([&] { return pane.note()->screenshots.size() == 3; }));

    EXPECT_EQ(pane.transcriptCard(), card) << "the same card, updated in place";
    EXPECT_EQ(pane.findChild<SourceRecordingsPanel *>(), panel);
    EXPECT_EQ(panel->playingID(), note.sourceRecordings[1].id) << "the recording goes on playing";
    EXPECT_FALSE(card->taskRows()[0]->isChecked());
    EXPECT_TRUE(card->taskRows()[1]->isChecked()) << "the check mark stays on its row";
    EXPECT_EQ(pane.findChild<ScreenshotTimelineView *>(), timeline);
    EXPECT_EQ(timeline->tiles().size(), 3);
    ASSERT_TRUE(timeline->preview());
    EXPECT_TRUE(timeline->preview()->isVisible()) << "the preview stays open";
    EXPECT_EQ(timeline->preview()->screenshot().id, note.screenshots[1].id);
    EXPECT_FALSE(timeline->preview()->nextButton()->isHidden()) << "its steps follow the new list";
    timeline->preview()->reject();
}

} // namespace
