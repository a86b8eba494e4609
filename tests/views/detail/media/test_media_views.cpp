/*
 * Tests the media views of a note's detail screen: the waveform timeline, the playback area, the
 * source recordings list, the rows that cannot play a file, and the screenshot strip, tile and
 * preview. Each view is given fake audio players, a fake clipboard and a fake file manager, so
 * playing, copying and revealing can be checked without real devices. Files come from temporary
 * directories: audio through writeCaf, and images through writePng. Tests that depend on
 * background loading poll with waitUntil before they check. The last test renders every view in
 * both looks through saveShotsInBothLooks.
 */
#include "AudioFixture.h"
#include "FocusMarkCheck.h"
#include "MediaShots.h"
#include "TestPrinters.h"
#include "UnplayableFiles.h"

#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileManager.h"
#include "views/common/PaintedButton.h"
#include "views/detail/media/AudioWaveformTimelineView.h"
#include "views/detail/media/NotePlayback.h"
#include "views/detail/media/PlaybackArea.h"
#include "views/detail/media/ScreenshotPreviewView.h"
#include "views/detail/media/ScreenshotThumbnailView.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/media/SourceRecordingsPanel.h"
#include "views/detail/media/WaveformSamples.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Builds a screenshot record with fresh random ids, a file URL for the path and a timestamp in
// seconds. Tests that only care about timing pass an empty path.
NoteScreenshot shotAt(double timestamp, const QString &path)
{
    return NoteScreenshot{QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(path), timestamp};
}

// Fills an image of one colour, saves it as PNG inside the directory and returns the path. The
// default size is 1280 by 800; smaller sizes make the copied image easy to recognise.
QString writePng(const QTemporaryDir &dir, const QString &name, QColor color, QSize size = {1280, 800})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// --- Waveform timeline -----------------------------------------------------------------------

TEST(WaveformTimeline, SpanCoversTheAudioAndEveryScreenshot)
{
    // One case per row: name labels a failure, duration is the audio length, shots are screenshot
    // timestamps in seconds, and span is the expected timeline length.
    struct Row
    {
        const char *name;
        double duration;
        QList<double> shots;
        double span;
    };
    // A screenshot at 30 s stretches a 20 s recording to a 30 s span. The rows expect a one-second
    // floor when the audio is shorter or still unknown: both 0.4 and 0 give 1.0.
    const Row rows[] = {
        {"audio only", 20, {}, 20},
        {"screenshot after the audio", 20, {4, 30}, 30},
        {"shorter than a second", 0.4, {}, 1.0},
        {"nothing known yet", 0, {}, 1.0},
    };
    for (const Row &row : rows) {
        QList<NoteScreenshot> shots;
        for (double t : row.shots)
            shots.append(shotAt(t, QString()));
        EXPECT_DOUBLE_EQ(AudioWaveformTimelineView::timelineSpan(row.duration, shots), row.span) << row.name;
    }
}

TEST(WaveformTimeline, TimeLabelsRoundHalvesUp)
{
    // Seconds round to whole seconds before they are split: 59.5 becomes 60 and reads "1:00", and
    // 75.2 becomes 75 and reads "1:15". Minutes go past 59 ("60:00"), and a negative time reads as
    // zero.
    const std::pair<double, const char *> rows[] = {
        {0, "0:00"}, {59.5, "1:00"}, {75.2, "1:15"}, {3600, "60:00"}, {-2, "0:00"}};
    for (const auto &[seconds, text] : rows)
        EXPECT_EQ(AudioWaveformTimelineView::timeLabel(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(WaveformTimeline, AClickSeeksToItsShareOfTheSpan)
{
    AudioWaveformTimelineView timeline;
    // The width of 400 puts x = 200 at the middle of the widget, and the height comes from the
    // view's own size hint.
    timeline.resize(400, timeline.sizeHint().height());
    timeline.setDuration(20);
    // The screenshot at 30 s lies past the 20 s audio, so the span the click is measured against
    // is 30 s, not 20.
    timeline.setScreenshots({shotAt(30, QString())});
    QList<double> seeks;
    QObject::connect(&timeline, &AudioWaveformTimelineView::seekRequested,
                     [&](double s) { seeks.append(s); });
    // The click is placed at the canvas's vertical centre, so it lands on the waveform and not
    // above or below it. The expected 15 s is half of 30 s, so the test relies on x = 200 falling
    // at the middle of the canvas.
    QTest::mouseClick(&timeline, Qt::LeftButton, {}, QPoint(200, timeline.canvasRect().center().y()));
    ASSERT_EQ(seeks.size(), 1);
    EXPECT_DOUBLE_EQ(seeks[0], 15.0) << "half of the 30 s span";
}

TEST(WaveformTimeline, LoadsTheBarsOfTheFileShownLast)
{
    QTemporaryDir dir;
    const QString loud = dir.filePath(QStringLiteral("loud.caf"));
    const QString quiet = dir.filePath(QStringLiteral("quiet.caf"));
    // The loud file is one second of 0.5 at 16 kHz; the quiet file holds only 480 silent samples,
    // so the two give different bars.
    ASSERT_TRUE(writeCaf(loud, std::vector<float>(16000, 0.5f), 1, 16000));
    ASSERT_TRUE(writeCaf(quiet, std::vector<float>(480, 0.0f), 1, 16000));

    AudioWaveformTimelineView timeline;
    timeline.setAudioPath(loud);
    // The second path is set before the first load can finish. Only the quiet file's bars may end
    // up shown, even if the loud file's load finishes later.
    timeline.setAudioPath(quiet);
    // Bars are computed in the background, so the test polls until they arrive.
    ASSERT_TRUE(waitUntil([&] { return !timeline.samples().isEmpty(); }));
    EXPECT_EQ(timeline.samples().size(), 160) << "the bars of the file shown last";
    EXPECT_DOUBLE_EQ(timeline.samples().first(), 0.08);
    // An empty path clears the bars at once, without waiting for any load.
    timeline.setAudioPath(QString());
    EXPECT_TRUE(timeline.samples().isEmpty());
}

// --- Playback area ----------------------------------------------------------------------------

TEST(PlaybackArea, WithoutAudioTheControlsAreOffAndSaySo)
{
    FakeAudioPlayerFactory players;
    NotePlayback playback(&players);
    PlaybackArea area(&playback);
    // A default note has no audio URL. findChild returns the first QLabel child, so the test
    // treats that label as the status line.
    area.setNote(Note{});
    EXPECT_FALSE(area.playButton()->isEnabled());
    EXPECT_FALSE(area.restartButton()->isEnabled());
    EXPECT_FALSE(area.findChild<QLabel *>()->isHidden());

    Note note;
    note.audioURL = QUrl::fromLocalFile(QStringLiteral("/notes/a.caf"));
    // The fake factory must know the file and its 12 s length before setNote, otherwise the area
    // would treat the audio as unplayable.
    players.addFile(QStringLiteral("/notes/a.caf"), 12);
    area.setNote(note);
    ASSERT_TRUE(area.playButton()->isEnabled());
    // Each click toggles play and pause, and the button's symbol name follows the state:
    // pause.fill while playing, play.fill when stopped.
    QTest::mouseClick(area.playButton(), Qt::LeftButton);
    EXPECT_EQ(area.playButton()->symbol(), QStringLiteral("pause.fill"));
    QTest::mouseClick(area.playButton(), Qt::LeftButton);
    EXPECT_EQ(area.playButton()->symbol(), QStringLiteral("play.fill"));
}

// How far the button's symbol stands out from its fill: the largest difference in lightness
// from the picture's median, which is the fill.
int symbolContrast(const QImage &image)
{
    QList<int> lightness;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lightness.append(image.pixelColor(x, y).lightness());
    }
    std::ranges::sort(lightness);
    // Most pixels of a cropped button are its fill, so the median lands on it. For example, a fill
    // of lightness 200 with a symbol at 60 gives a contrast of 140.
    const int median = lightness.at(lightness.size() / 2);
    // Both directions are measured, so a dark symbol on a light fill counts the same as a light
    // one on a dark fill.
    return std::max(lightness.last() - median, median - lightness.first());
}

// Without audio, Play and Restart read as off in either look: their symbols stand out from their
// fills clearly less than those of the working buttons. In the dark look the play symbol stayed
// full white and Restart looked the same with audio and without.
TEST(PlaybackArea, WithoutAudioBothButtonsLookOffInEitherLook)
{
    QTemporaryDir dir;
    const QString audio = dir.filePath(QStringLiteral("note.caf"));
    // Creates an empty file so the audio path exists on disk; its 12 s length comes from the fake
    // factory.
    QFile(audio).open(QIODevice::WriteOnly);
    for (const char *look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        // Switches the app's appearance for this pass. The setting is put back to "system" after
        // the loop, so later tests start from the default.
        Settings::shared().setValue(QStringLiteral("appAppearance"), QString::fromLatin1(look));
        FakeAudioPlayerFactory players;
        players.addFile(audio, 12);
        // Each call builds a fresh playback and area on a backdrop filled with the window
        // background colour. The grab therefore shows the buttons on the colour they really sit
        // on.
        const auto contrasts = [&](bool withAudio) {
            NotePlayback playback(&players);
            QWidget backdrop;
            backdrop.setAutoFillBackground(true);
            QPalette palette = backdrop.palette();
            palette.setColor(QPalette::Window, ViewColors::windowBackground.color());
            backdrop.setPalette(palette);
            auto *area = new PlaybackArea(&playback, &backdrop);
            Note note;
            if (withAudio)
                note.audioURL = QUrl::fromLocalFile(audio);
            area->setNote(note);
            area->resize(480, area->sizeHint().height());
            backdrop.resize(area->size());
            // The grab is taken before the shot is saved, and both crops below come from this one
            // picture.
            const QImage picture = backdrop.grab().toImage();
            saveShot(
                backdrop,
                QStringLiteral("playback-%1-%2")
                    .arg(QString::fromLatin1(withAudio ? "audio" : "noAudio"), QString::fromLatin1(look)));
            EXPECT_EQ(area->playButton()->isEnabled(), withAudio);
            // Maps the button's top left corner into backdrop coordinates and crops the picture to
            // the button's rectangle, so only that button's pixels are measured.
            const auto of = [&](const QWidget *button) {
                return symbolContrast(
                    picture.copy(QRect(button->mapTo(&backdrop, QPoint(0, 0)), button->size())));
            };
            return std::pair{of(area->playButton()), of(area->restartButton())};
        };
        const auto [play, restart] = contrasts(true);
        const auto [offPlay, offRestart] = contrasts(false);
        // Integer arithmetic: with a playing contrast of 160, the off button must stay below 120.
        EXPECT_LT(offPlay, play * 3 / 4) << "play: " << offPlay << " without audio, " << play << " with";
        EXPECT_LT(offRestart, restart * 3 / 4)
            << "restart: " << offRestart << " without audio, " << restart << " with";
    }
    Settings::shared().setValue(QStringLiteral("appAppearance"), QStringLiteral("system"));
}

// --- Source recordings ------------------------------------------------------------------------

class SourceRecordingsTest : public ::testing::Test
{
protected:
    // Creates an empty file, registers it with the fake players for the given length and returns a
    // recording with fresh ids and a fixed UTC time. The default of 75 s is what makes the date
    // line end in "1:15".
    NoteSourceRecording recording(const QString &name, std::optional<QString> title, qint64 seconds = 75)
    {
        const QString path = m_dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        // The length is given in whole seconds and handed to the fake player as a double.
        m_players.addFile(path, double(seconds));
        return NoteSourceRecording{QUuid::createUuid(),
                                   QUuid::createUuid(),
                                   title,
                                   QDateTime(QDate(2026, 3, 4), QTime(9, 30), Qt::UTC),
                                   seconds,
                                   QUrl::fromLocalFile(path),
                                   QStringLiteral("We should ship the beta on Friday")};
    }

    QTemporaryDir m_dir;
    FakeAudioPlayerFactory m_players;
};

TEST_F(SourceRecordingsTest, RowTitlesAndDateLines)
{
    // A missing title and an empty title both fall back to "Source recording", while a title made
    // only of spaces is kept as it is.
    EXPECT_EQ(SourceRecordingsPanel::rowTitle(recording(QStringLiteral("a"), std::nullopt)),
              QStringLiteral("Source recording"));
    EXPECT_EQ(SourceRecordingsPanel::rowTitle(recording(QStringLiteral("b"), QString())),
              QStringLiteral("Source recording"));
    EXPECT_EQ(SourceRecordingsPanel::rowTitle(recording(QStringLiteral("c"), QStringLiteral("  "))),
              QStringLiteral("  "));
    // Only the end of the line is checked: a middle dot followed by the length, 75 s shown as
    // "1:15". What comes before it depends on date formatting.
    EXPECT_TRUE(SourceRecordingsPanel::rowDateLine(recording(QStringLiteral("d"), std::nullopt))
                    .endsWith(QStringLiteral(" \u00b7 1:15")));
}

TEST_F(SourceRecordingsTest, OneRowPlaysAtATimeAndAnEndedRowOffersPlayAgain)
{
    const QList<NoteSourceRecording> rows{recording(QStringLiteral("a.caf"), QStringLiteral("A")),
                                          recording(QStringLiteral("b.caf"), QStringLiteral("B")),
                                          recording(QStringLiteral("c.caf"), QStringLiteral("C"))};
    SourceRecordingsPanel panel(rows, &m_players);
    // Starting row 1 while row 0 plays moves playback to row 1, and row 0's button goes back to
    // play.
    QTest::mouseClick(panel.playButton(0), Qt::LeftButton);
    EXPECT_EQ(panel.playingID(), rows[0].id);
    QTest::mouseClick(panel.playButton(1), Qt::LeftButton);
    EXPECT_EQ(panel.playingID(), rows[1].id);
    EXPECT_EQ(panel.playButton(0)->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(panel.playButton(1)->symbol(), QStringLiteral("pause.fill"));

    // Advancing the fake player 100 s runs it past its 75 s length, so it ends on its own.
    m_players.lastPlayer()->advance(100);
    EXPECT_FALSE(panel.playingID()) << "played to its end";
    EXPECT_EQ(panel.playButton(1)->symbol(), QStringLiteral("play.fill"));

    // After the end, the first click plays the row again and the second click stops it.
    QTest::mouseClick(panel.playButton(1), Qt::LeftButton);
    QTest::mouseClick(panel.playButton(1), Qt::LeftButton);
    EXPECT_FALSE(panel.playingID()) << "a second click stops";
}

TEST_F(SourceRecordingsTest, AMissingFileStopsTheOtherRowAndPlaysNothing)
{
    const NoteSourceRecording present = recording(QStringLiteral("a.caf"), std::nullopt);
    NoteSourceRecording gone = recording(QStringLiteral("b.caf"), std::nullopt);
    // The file is removed after it was registered with the fake players, so the test relies on the
    // panel noticing that it is gone from disk.
    QFile::remove(gone.audioURL.toLocalFile());
    SourceRecordingsPanel panel({present, gone}, &m_players);
    panel.show();
    // Calls togglePlay directly instead of clicking, so the row buttons play no part here.
    panel.togglePlay(present);
    panel.togglePlay(gone);
    EXPECT_FALSE(panel.playingID());
    EXPECT_FALSE(m_players.lastPlayer()) << "the first player was stopped and dropped";

    panel.togglePlay(present);
    // Hiding the panel while a row plays must stop it.
    panel.hide();
    EXPECT_FALSE(panel.playingID()) << "leaving the screen stops playback";
}

// --- Recordings that cannot be played ---------------------------------------------------------

class UnplayableRecording : public ::testing::TestWithParam<UnplayableFile>
{
protected:
    // Writes the parameter's broken file only when the parameter has a writer; otherwise the path
    // is left absent, which covers a missing file.
    QString unplayablePath()
    {
        const QString path = m_dir.filePath(QStringLiteral("recording.caf"));
        if (GetParam().write)
            GetParam().write(path);
        return path;
    }
    QString playablePath()
    {
        const QString path = m_dir.filePath(QStringLiteral("other.caf"));
        // One second of quiet audio at 16 kHz, registered as playable for one second, gives a row
        // that really starts.
        writeCaf(path, std::vector<float>(16000, 0.1f), 1, 16000);
        m_players.addPlayable(path, 1);
        return path;
    }
    QString expectedText() const
    {
        // The prefix is fixed and the reason comes from the parameter, so each unplayable file is
        // checked for its own message.
        return QStringLiteral("Could not play the recording: ") + GetParam().reason;
    }

    QTemporaryDir m_dir;
    RealRefusals m_players;
};

// Play on a file the player refuses plays nothing, and the row says so and why.
TEST_P(UnplayableRecording, ThePlaybackRowSaysWhy)
{
    NotePlayback playback(&m_players);
    PlaybackArea area(&playback);
    Note note;
    note.audioURL = QUrl::fromLocalFile(unplayablePath());
    area.setNote(note);
    // Play is pressed on the refused file: playback must not start and the button keeps its play
    // symbol.
    QTest::mouseClick(area.playButton(), Qt::LeftButton);
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(area.playButton()->symbol(), QStringLiteral("play.fill"));
    const auto *status = area.findChild<QLabel *>();
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), expectedText()) << status->text().toStdString();
}

// The click on a row that cannot play stops the row playing and says why in its own row,
// until a row plays.
TEST_P(UnplayableRecording, ItsSourceRowSaysWhy)
{
    // Builds a 20 s recording with no title for a path; the date uses local time, unlike the
    // fixture's UTC one.
    const auto recordingOf = [](const QString &path) {
        return NoteSourceRecording{QUuid::createUuid(),
                                   QUuid::createUuid(),
                                   std::nullopt,
                                   QDateTime(QDate(2026, 3, 4), QTime(9, 30)),
                                   20,
                                   QUrl::fromLocalFile(path),
                                   QStringLiteral("We should ship the beta on Friday")};
    };
    // Row 0 is playable and row 1 is not, so starting row 0 first shows that a failed start also
    // stops the row that was playing.
    const QList<NoteSourceRecording> rows{recordingOf(playablePath()), recordingOf(unplayablePath())};
    SourceRecordingsPanel panel(rows, &m_players);
    QTest::mouseClick(panel.playButton(0), Qt::LeftButton);
    ASSERT_EQ(panel.playingID(), rows[0].id);

    QTest::mouseClick(panel.playButton(1), Qt::LeftButton);
    EXPECT_FALSE(panel.playingID());
    EXPECT_FALSE(m_players.lastPlayer()) << "the other row was stopped";
    EXPECT_EQ(panel.playButton(1)->symbol(), QStringLiteral("play.fill"));
    // The failure text goes only to the row that was clicked; the other row stays empty.
    EXPECT_EQ(panel.failureText(1), expectedText());
    EXPECT_EQ(panel.failureText(0), QString());

    QTest::mouseClick(panel.playButton(0), Qt::LeftButton);
    EXPECT_EQ(panel.playingID(), rows[0].id);
    EXPECT_EQ(panel.failureText(1), QString()) << "a play that starts clears it";
}

// One instance is made for each entry of unplayableFiles, named after the entry's name. Google
// Test requires these names to be non-empty and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, UnplayableRecording, ::testing::ValuesIn(unplayableFiles()),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Screenshots ------------------------------------------------------------------------------

class ScreenshotViewsTest : public ::testing::Test
{
protected:
    // The views keep pointers to these fakes, so the fixture's members must outlive every view
    // built in a test.
    ScreenshotDesktop desktop() { return {&m_clipboard, &m_files}; }

    QTemporaryDir m_dir;
    FakeClipboard m_clipboard;
    FakeFileManager m_files;
};

TEST_F(ScreenshotViewsTest, NoScreenshotsShowOneLine)
{
    // With no screenshots, the strip shows one explanatory label and builds no tiles.
    ScreenshotTimelineView timeline({}, desktop());
    const QList<QLabel *> labels = timeline.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("No screenshots captured during this recording"));
    EXPECT_TRUE(timeline.tiles().isEmpty());
}

TEST_F(ScreenshotViewsTest, TheStripFollowsTheRecordingAndThePreviewSteps)
{
    // Screenshots are passed out of order (30, 5, 12 s) to show that the strip sorts tiles by
    // time: early, middle, late.
    const NoteScreenshot late = shotAt(30, writePng(m_dir, QStringLiteral("c.png"), Qt::red));
    const NoteScreenshot early = shotAt(5, writePng(m_dir, QStringLiteral("a.png"), Qt::green));
    const NoteScreenshot middle = shotAt(12, writePng(m_dir, QStringLiteral("b.png"), Qt::blue));
    QWidget window;
    auto *timeline = new ScreenshotTimelineView({late, early, middle}, desktop(), &window);
    ASSERT_EQ(timeline->tiles().size(), 3);
    EXPECT_EQ(timeline->tiles()[0]->screenshot().id, early.id);
    EXPECT_EQ(timeline->tiles()[2]->screenshot().id, late.id);
    // The tooltip gives minutes and seconds as two digits each: 12 s reads "00:12".
    EXPECT_EQ(timeline->tiles()[1]->toolTip(), QStringLiteral("Open screenshot at 00:12"));
    EXPECT_EQ(timeline->previousScreenshot(middle)->id, early.id);
    EXPECT_EQ(timeline->nextScreenshot(middle)->id, late.id);
    // The first screenshot has no previous one and the last has no next one; both calls return
    // empty.
    EXPECT_FALSE(timeline->previousScreenshot(early));
    EXPECT_FALSE(timeline->nextScreenshot(late));

    // Clicking a tile opens the preview and selects that tile. On the first screenshot only the
    // next button shows.
    QTest::mouseClick(timeline->tiles()[0], Qt::LeftButton);
    ScreenshotPreviewView *preview = timeline->preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(timeline->tiles()[0]->isSelected());
    EXPECT_TRUE(preview->previousButton()->isHidden());
    ASSERT_FALSE(preview->nextButton()->isHidden());
    // The full image loads in the background, so the test waits for the shown state.
    ASSERT_TRUE(waitUntil([&] { return preview->imageState() == ScreenshotPreviewView::ImageState::shown; }));

    // Stepping forward moves both the preview and the strip's selection to the middle screenshot.
    QTest::mouseClick(preview->nextButton(), Qt::LeftButton);
    EXPECT_EQ(preview->screenshot().id, middle.id);
    EXPECT_TRUE(timeline->tiles()[1]->isSelected());
    EXPECT_FALSE(timeline->tiles()[0]->isSelected());

    // Closing the preview clears the strip's selection and the tile's selected look.
    preview->reject();
    EXPECT_FALSE(timeline->selectedScreenshot());
    EXPECT_FALSE(timeline->tiles()[1]->isSelected());
}

// Eight screenshots do not fit the strip: an ordinary mouse wheel turns it sideways, and the
// tiles out of view read their thumbnails only once they come into view.
TEST_F(ScreenshotViewsTest, TheWheelScrollsTheStripAndTilesLoadWhenSeen)
{
    const QString file = writePng(m_dir, QStringLiteral("a.png"), Qt::red);
    QList<NoteScreenshot> shots;
    // Eight shots of one file, 10 s apart, are more than 600 pixels of strip can show.
    for (int i = 0; i < 8; ++i)
        shots.append(shotAt(i * 10, file));
    QWidget window;
    window.resize(600, 300);
    auto *timeline = new ScreenshotTimelineView(shots, desktop(), &window);
    timeline->resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets layout and visibility-driven thumbnail requests run before the checks.
    QCoreApplication::processEvents();
    auto *strip = timeline->findChild<QScrollArea *>();
    ASSERT_TRUE(strip);
    QScrollBar *bar = strip->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Only tiles in view have asked for their thumbnails so far.
    EXPECT_TRUE(timeline->tiles().first()->thumbnailRequested());
    EXPECT_FALSE(timeline->tiles().last()->thumbnailRequested());

    const QPointF at(50, 50);
    for (int notch = 0; notch < 12; ++notch) {
        // A vertical wheel notch of -120 with no pixel delta is an ordinary mouse wheel; twelve
        // notches are expected to turn the strip sideways all the way to its end.
        QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->viewport(), &wheel);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    QCoreApplication::processEvents();
    // Scrolling brings the last tile into view, and only then does it request its thumbnail.
    EXPECT_TRUE(waitUntil([&] { return timeline->tiles().last()->thumbnailRequested(); }));

    // At the end of the strip the wheel is left to the page around it.
    QWheelEvent further(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip->viewport(), &further);
    // Leaving the event unaccepted lets the page around the strip scroll instead.
    EXPECT_FALSE(further.isAccepted());
}

TEST_F(ScreenshotViewsTest, AMissingImageSaysSoAndIsNotConfirmedAsCopied)
{
    // The path is never written, so the image is missing from the start.
    const NoteScreenshot gone = shotAt(3, m_dir.filePath(QStringLiteral("gone.png")));
    QWidget window;
    auto *timeline = new ScreenshotTimelineView({gone}, desktop(), &window);
    timeline->openPreview(gone);
    ScreenshotPreviewView *preview = timeline->preview();
    // The preview reaches the missing state in the background; with one screenshot, both step
    // buttons stay hidden.
    ASSERT_TRUE(
        waitUntil([&] { return preview->imageState() == ScreenshotPreviewView::ImageState::missing; }));
    EXPECT_TRUE(preview->previousButton()->isHidden());
    EXPECT_TRUE(preview->nextButton()->isHidden());

    // The clipboard is seeded so the test can see that the failed copies left it unchanged.
    m_clipboard.setText(QStringLiteral("kept"));
    preview->copyImage();
    timeline->tiles()[0]->copyImage();
    EXPECT_FALSE(preview->showsCopied());
    EXPECT_FALSE(timeline->tiles()[0]->showsCopied());
    EXPECT_EQ(m_clipboard.text(), QStringLiteral("kept"));
}

TEST_F(ScreenshotViewsTest, CopyAndRevealReachTheDesktop)
{
    // The 300 by 200 size lets the clipboard's image be recognised as this file.
    const NoteScreenshot shot = shotAt(3, writePng(m_dir, QStringLiteral("a.png"), Qt::cyan, {300, 200}));
    ScreenshotThumbnailView tile(shot, desktop());
    tile.copyImage();
    EXPECT_TRUE(tile.showsCopied());
    EXPECT_EQ(qvariant_cast<QImage>(m_clipboard.data().imageData()).size(), QSize(300, 200));
    // Revealing passes exactly the image's local path to the file manager.
    tile.reveal();
    EXPECT_EQ(m_files.revealed(), QStringList{shot.imageURL.toLocalFile()});
    // The copied mark clears itself after a while; the test allows up to 3000 ms.
    ASSERT_TRUE(waitUntil([&] { return !tile.showsCopied(); }, 3000));
}

// A tile takes the focus; it marks it where the keyboard brought it, and nowhere else.
TEST_F(ScreenshotViewsTest, ATileMarksTheFocusOnlyWhereTheKeyboardBroughtIt)
{
    const NoteScreenshot shot = shotAt(3, writePng(m_dir, QStringLiteral("a.png"), Qt::cyan, {300, 200}));
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    // The button sits before the tile, so Tab moves focus from it to the tile while a click
    // reaches the tile directly.
    auto *before = new QPushButton(QStringLiteral("Before"));
    auto *tile = new ScreenshotThumbnailView(shot, desktop());
    column->addWidget(before);
    column->addWidget(tile);
    page.show();
    // Waits for the thumbnail so the focus check looks at a fully painted tile.
    ASSERT_TRUE(waitUntil([&] { return tile->hasThumbnail(); }));
    expectFocusMarkedOnlyFromTheKeyboard(*before, *tile);
}

// --- Pictures ---------------------------------------------------------------------------------

TEST(MediaPictures, EveryViewInBothLooks)
{
    QTemporaryDir dir;
    FakeAudioPlayerFactory players;
    FakeClipboard clipboard;
    FakeFileManager files;
    const ScreenshotDesktop desktop{&clipboard, &files};

    // Twenty seconds at 16 kHz: a steady tone whose amplitude swells slowly between 0.2 and 1.0,
    // so the bars rise and fall across the picture.
    std::vector<float> speech(16000 * 20);
    for (size_t i = 0; i < speech.size(); ++i)
        speech[i] = float(std::sin(double(i) / 40.0) * (0.2 + 0.8 * std::fabs(std::sin(double(i) / 9000.0))));
    const QString audio = dir.filePath(QStringLiteral("note.caf"));
    ASSERT_TRUE(writeCaf(audio, speech, 1, 16000));
    // The bars are computed here without waiting and set on the timeline directly, so the picture
    // never depends on the background load.
    const QList<double> bars = loadWaveformSamples(audio, AudioWaveformTimelineView::kBucketCount);
    ASSERT_FALSE(bars.isEmpty());

    // The screenshot at 30 s lies past the 20 s audio, so the picture shows a span stretched
    // beyond the recording.
    const QList<NoteScreenshot> shots{shotAt(4, writePng(dir, QStringLiteral("a.png"), QColor(0x4f6fb5))),
                                      shotAt(9.6, writePng(dir, QStringLiteral("b.png"), QColor(0x2f7f74))),
                                      shotAt(30, writePng(dir, QStringLiteral("c.png"), QColor(0xe15f32)))};
    saveShotsInBothLooks(QStringLiteral("detail-waveform"), 560, [&] {
        // The playback is created first because the area needs it, then it is parented to the area
        // so it is deleted together with it.
        auto playback = new NotePlayback(&players);
        auto area = std::make_unique<PlaybackArea>(playback);
        playback->setParent(area.get());
        Note note;
        note.audioURL = QUrl::fromLocalFile(audio);
        note.durationSeconds = 20;
        note.screenshots = shots;
        area->setNote(note);
        area->timeline()->setSamples(bars);
        // Seeking to 8.5 s puts the playhead inside the waveform for the picture.
        playback->seek(8.5);
        return area;
    });

    const auto recordingAt = [&](const char *title, qint64 seconds, const char *preview) {
        return NoteSourceRecording{QUuid::createUuid(),
                                   QUuid::createUuid(),
                                   QString::fromUtf8(title),
                                   QDateTime(QDate(2026, 3, 4), QTime(9, 30)),
                                   seconds,
                                   QUrl::fromLocalFile(audio),
                                   QString::fromUtf8(preview)};
    };
    // The second recording has an empty title, so its row shows the fallback title.
    saveShotsInBothLooks(QStringLiteral("detail-source-recordings"), 560, [&] {
        auto panel = std::make_unique<SourceRecordingsPanel>(
            QList<NoteSourceRecording>{
                recordingAt("Launch plan", 75, "We should ship the beta on Friday and tell the list"),
                recordingAt("", 42, "Remember to ask Dana about the budget"),
                recordingAt("Follow-up", 188, "The pricing page needs a second pass")},
            &players);
        return panel;
    });

    saveShotsInBothLooks(QStringLiteral("detail-screenshots"), 560, [&] {
        auto timeline = std::make_unique<ScreenshotTimelineView>(shots, desktop);
        // The thumbnails arrive from the background.
        waitUntil([&] {
            return std::all_of(timeline->tiles().begin(), timeline->tiles().end(),
                               [](auto *tile) { return tile->hasThumbnail(); });
        });
        // Selecting the middle tile shows the selected look in the picture.
        timeline->tiles()[1]->setSelected(true);
        return timeline;
    });

    saveShotsInBothLooks(QStringLiteral("detail-screenshots-empty"), 560, [&] {
        auto timeline = std::make_unique<ScreenshotTimelineView>(QList<NoteScreenshot>{}, desktop);
        return timeline;
    });

    saveShotsInBothLooks(QStringLiteral("detail-screenshot-preview"), 920, [&] {
        auto preview = std::make_unique<ScreenshotPreviewView>(desktop);
        // Shows the middle screenshot with both neighbours, so both step buttons appear; the wait
        // ends once the image is shown or found missing.
        preview->showScreenshot(shots[1], shots[0], shots[2]);
        waitUntil([&] { return preview->imageState() != ScreenshotPreviewView::ImageState::loading; });
        return preview;
    });
}

} // namespace
