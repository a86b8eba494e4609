#include "app/AppStateFixture.h"

#include "AudioFixture.h"
#include "LayoutsAtRest.h"
#include "MediaShots.h"
#include "TestPrinters.h"
#include "UnplayableFiles.h"

#include "app/Appearance.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileManager.h"
#include "storage/NoteStore.h"
#include "views/common/PaintedButton.h"
#include "views/detail/CardText.h"
#include "views/detail/EditForm.h"
#include "views/detail/media/AudioWaveformTimelineView.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/media/PlaybackArea.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/media/SourceRecordingsPanel.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"

#include "WaitUntil.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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

    // A note of the raw text, cleaned to `clean` (the same text when none is given).
    static Note textNote(const QString &raw, const QString &clean = QString())
    {
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime);
        note.transcriptRaw = raw;
        note.transcriptClean = clean.isEmpty() ? raw : clean;
        return note;
    }

    // Twenty seconds of audio, silent until `speechFrom` seconds, and two screenshots.
    Note noteWithMedia(int speechFrom = 0)
    {
        std::vector<float> speech(16000 * 20);
        for (size_t i = size_t(16000 * speechFrom); i < speech.size(); ++i)
            speech[i] =
                float(std::sin(double(i) / 40.0) * (0.2 + 0.8 * std::fabs(std::sin(double(i) / 9000.0))));
        const QString audio = m_dir.filePath(u"note.caf"_s);
        EXPECT_TRUE(writeCaf(audio, speech, 1, 16000));
        m_players.addFile(audio, 20);
        Note note = textNote(u"The pricing page needs a second pass before Friday."_s);
        note.durationSeconds = 20;
        note.title = u"Pricing page review"_s;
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

    // A combined note: two source recordings, and the screenshots of noteWithMedia.
    Note combinedNote()
    {
        Note note = noteWithMedia();
        note.title = u"Weekly sync, both halves"_s;
        note.transcriptRaw = u"First half: the pricing page. Second half: the onboarding emails."_s;
        note.transcriptClean = note.transcriptRaw;
        note.sourceRecordings = {{QUuid::createUuid(), QUuid::createUuid(), u"Pricing page review"_s,
                                  note.createdAt, 20, *note.audioURL, u"one"_s},
                                 {QUuid::createUuid(), QUuid::createUuid(), u"Onboarding emails"_s,
                                  note.createdAt, 20, *note.audioURL, u"two"_s}};
        return storeNote(note);
    }

    QTemporaryDir m_dir;
    FakeAudioPlayerFactory m_players;
    FakeClipboard m_clipboard;
    FakeFileManager m_files;
};

// The narrowest window's pane (see MainWindowView's minimum width), and two wider ones.
constexpr int narrowestPane = 210;

// The right edge up to which a widget of the pane can be seen, in the pane's coordinates: the
// reading area's viewport (its scroll bar lies beyond it) or the pane itself. None for what
// lies in a screenshot strip, which scrolls sideways.
std::optional<int> visibleRightEdge(const QWidget *widget, const QWidget &pane)
{
    for (const QWidget *w = widget->parentWidget(); w && w != &pane; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (!area || area->viewport() != w)
            continue;
        for (const QWidget *a = area; a; a = a->parentWidget()) {
            if (qobject_cast<const ScreenshotTimelineView *>(a))
                return std::nullopt;
        }
        return w->mapTo(&pane, QPoint(w->width(), 0)).x();
    }
    return pane.width();
}

// The widgets of the pane that reach past what can be seen, one line each, named by classes.
std::string pastThePane(const QWidget &pane)
{
    QStringList past;
    for (const QWidget *child : pane.findChildren<QWidget *>()) {
        if (!child->isVisibleTo(&pane) || child->isWindow())
            continue;
        const std::optional<int> edge = visibleRightEdge(child, pane);
        const int right = child->mapTo(&pane, QPoint(child->width(), 0)).x();
        if (!edge || right <= *edge)
            continue;
        const QWidget *parent = child->parentWidget();
        if (parent != &pane && visibleRightEdge(parent, pane) == edge &&
            parent->mapTo(&pane, QPoint(parent->width(), 0)).x() > *edge)
            continue; // said of the parent

        QStringList chain;
        for (const QWidget *w = child; w && w != &pane; w = w->parentWidget())
            chain.append(QString::fromLatin1(w->metaObject()->className()));
        past.append(chain.join(u" < "_s) + u" ends at %1 of %2"_s.arg(right).arg(*edge));
    }
    return past.join(u'\n').toStdString();
}

// The "Original transcript" box: its caption and its text, as shown.
struct OriginalBox
{
    explicit OriginalBox(const VellicotDetailPane &pane)
        : text(pane.transcriptCard()->findChild<CardText *>(u"originalTranscript"_s))
        , box(text->parentWidget())
        , caption(box->findChild<QLabel *>())
    {
    }

    // Each line shown whole: as tall as its text at its width, and inside the box.
    bool whole() const
    {
        const QRect inside = box->rect();
        return caption->height() >= caption->heightForWidth(caption->width()) &&
            text->height() >= text->heightForWidth(text->width()) && inside.contains(caption->geometry()) &&
            inside.contains(text->geometry()) && box->parentWidget()->rect().contains(box->geometry());
    }
    bool captionOnOneLine() const
    {
        return caption->heightForWidth(caption->width()) == caption->heightForWidth(QWIDGETSIZE_MAX);
    }

    CardText *text;
    QWidget *box;
    QLabel *caption;
};

struct CaptionCase
{
    const char *name;
    QString raw;
    int paneWidth;
};

void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.name << " in a pane " << c.paneWidth << " px wide";
}

std::vector<CaptionCase> captionCases()
{
    const std::pair<const char *, QString> texts[] = {
        {"one word", u"tasks"_s},
        {"one line", u"note call bob"_s},
        {"many lines",
         u"so the first thing is the pricing page which still shows last year's plans and then the "
         "onboarding emails go out twice for some people and the export stalls on long notes"_s},
    };
    std::vector<CaptionCase> cases;
    for (const int width : {narrowestPane, 600, 900}) {
        for (const auto &[name, raw] : texts)
            cases.push_back({name, raw, width});
    }
    return cases;
}

class OriginalCaption : public MediaInPane, public ::testing::WithParamInterface<CaptionCase>
{
};

// The main window's narrowest width leaves the pane about 210 px: every line of the reading
// state wraps into it, as nothing can be scrolled sideways to reach what is cut off. Neither
// the screenshot card, the source recordings nor the waveform may run under the scroll bar.
TEST_F(MediaInPane, AtTheNarrowestWindowNothingReachesPastThePane)
{
    Note plain = textNote(u"We went through the roadmap item by item, agreed on the owners."_s,
                          u"We went through the roadmap item by item and agreed on the owners."_s);
    plain.durationSeconds = 125;
    plain.audioURL = QUrl::fromLocalFile(m_dir.filePath(u"missing.caf"_s));
    Note screenshots = noteWithMedia();
    screenshots.transcriptClean = screenshots.transcriptRaw = u"The pricing page needs a second pass before "
                                                              "Friday: the plans table, the FAQ and the "
                                                              "footer links all still show last year."_s;
    const std::pair<QString, Note> notes[] = {
        {u"detail-narrowest-pane"_s, storeNote(plain)},
        {u"detail-narrowest-screenshots"_s, storeNote(screenshots)},
        {u"detail-narrowest-sources"_s, combinedNote()},
    };
    for (const auto &[name, note] : notes) {
        SCOPED_TRACE(name.toStdString());
        VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
        pane.setMinimumWidth(1);
        pane.resize(narrowestPane, 640);
        pane.show();
        pane.setNote(note);
        ASSERT_TRUE(waitUntil([&] { return pane.findChild<ScreenshotTimelineView *>() != nullptr; }));
        // The nested layouts settle over a few passes of the event loop.
        waitUntil([&] { return pastThePane(pane).empty() && OriginalBox(pane).whole(); }, 3000);
        EXPECT_EQ(pastThePane(pane), "");
        EXPECT_TRUE(OriginalBox(pane).whole());
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            Settings::shared().setValue(Appearance::appearanceKey, look);
            QTest::qWait(20);
            saveShot(pane, name + u"-"_s + look);
        }
    }
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}

// Where each widget of the pane shows, in the pane's coordinates, the notice of a pick and
// what it holds left out.
QHash<const QWidget *, QRect> placesShown(const QWidget &pane)
{
    QHash<const QWidget *, QRect> places;
    for (const QWidget *widget : pane.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&pane) || widget->isWindow())
            continue;
        bool notice = false;
        for (const QWidget *w = widget; w && w != &pane; w = w->parentWidget())
            notice = notice || w->objectName() == u"screenshotPickNotice"_s;
        if (!notice)
            places.insert(widget, QRect(widget->mapTo(&pane, QPoint(0, 0)), widget->size()));
    }
    return places;
}

// The part of a control the user can see and reach, in the pane's coordinates: clipped by the
// areas it scrolls in. Empty for what is no control.
QRect controlShown(const QWidget &widget, const QWidget &pane)
{
    const bool control = qobject_cast<const QAbstractButton *>(&widget) ||
        qobject_cast<const QAbstractSlider *>(&widget) || widget.focusPolicy() != Qt::NoFocus ||
        qobject_cast<const AudioWaveformTimelineView *>(&widget) ||
        qobject_cast<const ScreenshotTimelineView *>(&widget);
    if (!control)
        return {};
    QRect shown(widget.mapTo(&pane, QPoint(0, 0)), widget.size());
    for (const QWidget *w = widget.parentWidget(); w && w != &pane; w = w->parentWidget())
        shown &= QRect(w->mapTo(&pane, QPoint(0, 0)), w->size());
    return shown;
}

// While a pick of a window waits, the pane says so at the foot of what scrolls, in a room of its
// own: the reading page, or the editor, ends above it. In every state of the pane (a note with
// its player, with its screenshots, with its recordings, its edit form) and at every width from
// the window's least, the notice shows whole, covers no control, and moves nothing: the
// contents of the page and of the editor stay where they were, and what lies under the notice
// is scrolled to as ever. When the pick ends, everything is as it was.
TEST_F(MediaInPane, AWaitingPickCoversNoControlAndMovesNothing)
{
    Note plain = textNote(u"We went through the roadmap item by item, agreed on the owners."_s);
    plain.durationSeconds = 125;
    plain.audioURL = QUrl::fromLocalFile(m_dir.filePath(u"missing.caf"_s));
    const struct
    {
        const char *name;
        Note note;
        bool editing;
    } states[] = {
        {"player", storeNote(plain), false},
        {"screenshots", noteWithMedia(), false},
        {"recordings", combinedNote(), false},
        {"editing", noteWithMedia(), true},
    };
    const QSize sizes[] = {{narrowestPane, 560}, {300, 560},           {600, 560},
                           {900, 560},           {narrowestPane, 900}, {900, 900}};
    for (const auto &state : states) {
        SCOPED_TRACE(state.name);
        VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
        pane.setMinimumWidth(1);
        pane.show();
        pane.setNote(state.note);
        if (state.editing)
            pane.beginEditing();
        if (auto *timeline = pane.findChild<ScreenshotTimelineView *>()) {
            waitUntil([&] {
                return std::all_of(timeline->tiles().begin(), timeline->tiles().end(),
                                   [](auto *tile) { return tile->hasThumbnail(); });
            });
        }
        for (const QSize size : sizes) {
            SCOPED_TRACE(u"%1x%2"_s.arg(size.width()).arg(size.height()).toStdString());
            pane.resize(size);
            // The nested layouts settle over a few passes of the event loop: the places are taken
            // once they stay the same over several.
            const auto settled = [&] {
                QHash<const QWidget *, QRect> places = placesShown(pane);
                int calmPasses = 0;
                waitUntil(
                    [&] {
                        const QHash<const QWidget *, QRect> now = placesShown(pane);
                        calmPasses =
                            layoutsAtRest(&pane) && std::exchange(places, now) == now ? calmPasses + 1 : 0;
                        return calmPasses >= 5;
                    },
                    5000);
                return places;
            };
            const QHash<const QWidget *, QRect> atRest = settled();

            screenCapture.held = true;
            auto capturing = app->captureScreenshot(ScreenshotMode::window);
            ASSERT_TRUE(waitUntil([&] { return !pane.screenshotPickText().isEmpty(); })) << "nothing says it";
            const QHash<const QWidget *, QRect> waiting = settled();
            auto *notice = pane.findChild<QWidget *>(u"screenshotPickNotice"_s);
            ASSERT_TRUE(notice);
            const QRect noticeShown(notice->mapTo(&pane, QPoint(0, 0)), notice->size());
            EXPECT_TRUE(pane.rect().contains(noticeShown)) << "the notice is cut";
            for (auto *label : notice->findChildren<QLabel *>())
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "a line is cut";

            // The area the notice takes its room from gets shorter; what it holds stays put.
            const QAbstractScrollArea *shortened = state.editing
                ? static_cast<const QAbstractScrollArea *>(pane.editForm()->editor())
                : qobject_cast<const QAbstractScrollArea *>(
                      pane.transcriptCard()->parentWidget()->parentWidget()->parentWidget());
            ASSERT_TRUE(shortened);
            const auto mayGetShorter = [&](const QWidget *widget) {
                const auto *scrolled = qobject_cast<const QScrollArea *>(shortened);
                return widget == shortened || widget == shortened->viewport() ||
                    widget == (scrolled ? scrolled->widget() : nullptr) ||
                    shortened->verticalScrollBar()->parentWidget() == widget ||
                    widget == shortened->verticalScrollBar() ||
                    widget->objectName() == u"screenshotPickRoom"_s;
            };
            QStringList covered;
            QStringList moved;
            for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                const QWidget *widget = it.key();
                const QString name = QString::fromLatin1(widget->metaObject()->className()) + u" \""_s +
                    widget->objectName() + u"\""_s;
                if (controlShown(*widget, pane).intersects(noticeShown))
                    covered.append(name);
                if (widget->objectName() == u"screenshotPickRoom"_s)
                    continue;
                const QRect before = atRest.value(widget);
                if (!atRest.contains(widget) || before.topLeft() != it->topLeft() ||
                    (before.size() != it->size() &&
                     !(mayGetShorter(widget) && before.width() == it->width())))
                    moved.append(name);
            }
            EXPECT_TRUE(covered.isEmpty()) << covered.join(u", "_s).toStdString();
            EXPECT_TRUE(moved.isEmpty()) << moved.join(u", "_s).toStdString();
            if (size.height() == 560 && (size.width() == narrowestPane || size.width() == 900)) {
                for (const QString &look : {u"light"_s, u"dark"_s}) {
                    Settings::shared().setValue(Appearance::appearanceKey, look);
                    QTest::qWait(20);
                    saveShot(pane,
                             u"detail-pick-%1-%2-%3"_s.arg(QString::fromLatin1(state.name))
                                 .arg(size.width())
                                 .arg(look));
                }
                Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
            }

            app->endScreenshotPick();
            ASSERT_TRUE(waitUntil([&] { return capturing.isReady(); }));
            screenCapture.held = false;
            EXPECT_TRUE(waitUntil([&] { return pane.screenshotPickText().isEmpty(); })) << "still said";
            EXPECT_EQ(settled(), atRest) << "the pane is not as it was";
        }
    }
}

// The "Original transcript" box is as wide as its text and its caption; the caption breaks
// only where the pane is narrower than it, and every line shows whole.
TEST_P(OriginalCaption, LinesShowWholeInsideThePane)
{
    const Note note = storeNote(textNote(GetParam().raw));
    VellicotDetailPane pane(*app);
    pane.setMinimumWidth(1);
    pane.resize(GetParam().paneWidth, 640);
    pane.show();
    pane.setNote(note);
    const OriginalBox original(pane);
    waitUntil([&] { return pastThePane(pane).empty() && original.whole(); }, 3000);
    EXPECT_EQ(pastThePane(pane), "");
    EXPECT_TRUE(original.whole()) << "caption " << original.caption->width() << "x"
                                  << original.caption->height() << ", box " << original.box->width() << "x"
                                  << original.box->height();
    if (GetParam().paneWidth > narrowestPane) {
        EXPECT_TRUE(original.captionOnOneLine()) << "the caption fits the pane";
    }
    if (GetParam().raw == u"tasks"_s) {
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            Settings::shared().setValue(Appearance::appearanceKey, look);
            QTest::qWait(20);
            saveShot(pane, u"detail-one-word-%1-"_s.arg(GetParam().paneWidth) + look);
        }
        Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, OriginalCaption, ::testing::ValuesIn(captionCases()),
                         [](const ::testing::TestParamInfo<CaptionCase> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + "_" + std::to_string(info.param.paneWidth);
                         });

// Narrowing the window and widening it again: the open note's boxes follow the pane's width
// both ways, without another note being opened.
TEST_F(MediaInPane, TheOriginalTranscriptFollowsThePaneBothWays)
{
    Note note = noteWithMedia();
    note.transcriptRaw = note.transcriptClean = captionCases().back().raw;
    note = storeNote(note);
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.setMinimumWidth(1);
    pane.resize(700, 640);
    pane.show();
    pane.setNote(note);
    const OriginalBox original(pane);
    const TranscriptCard *card = pane.transcriptCard();
    // The text is longer than any line: the box takes the card's width.
    const auto spansTheCard = [&] { return original.box->width() == card->width() && original.whole(); };
    ASSERT_TRUE(waitUntil(spansTheCard, 3000));
    const int wide = original.box->width();

    pane.resize(narrowestPane, 640);
    EXPECT_TRUE(waitUntil(spansTheCard, 3000)) << original.box->width() << " of " << card->width();
    const int narrow = original.box->width();
    EXPECT_LT(narrow, wide);

    pane.resize(700, 640);
    EXPECT_TRUE(waitUntil(spansTheCard, 3000)) << original.box->width() << " of " << card->width();
    EXPECT_GT(original.box->width(), narrow);
}

// A recording silent for its first three quarters: at the narrowest width its bars still span
// the whole recording, so the speech at its end shows at the end of the line.
TEST_F(MediaInPane, AtTheNarrowestWindowTheWaveformShowsTheWholeRecording)
{
    const Note note = noteWithMedia(15);
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.setMinimumWidth(1);
    pane.resize(narrowestPane, 640);
    pane.show();
    pane.setNote(note);
    AudioWaveformTimelineView *timeline = pane.findChild<PlaybackArea *>()->timeline();
    ASSERT_TRUE(waitUntil([&] { return !timeline->samples().isEmpty(); }));
    ASSERT_GT(timeline->samples().size(), timeline->width() / 4) << "more bars than the line holds";

    // Only what the timeline paints, on a clear ground; a row below the camera badges, which
    // only bars well above the lowest level reach.
    QImage painted(timeline->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    timeline->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect canvas = timeline->canvasRect();
    const int row = canvas.top() + canvas.height() * 3 / 4;
    QList<int> markers;
    for (const NoteScreenshot &shot : note.screenshots)
        markers.append(qRound(canvas.width() * shot.timestamp / timeline->span()));
    const auto tallBarColumns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            const bool marker =
                std::any_of(markers.cbegin(), markers.cend(), [x](int m) { return qAbs(x - m) <= 2; });
            count += !marker && qAlpha(painted.pixel(x, row)) > 0;
        }
        return count;
    };
    const int pastThePlayhead = 8; // its dot sits at the start of the line
    EXPECT_GT(tallBarColumns(canvas.width() * 3 / 4, canvas.width()), 0) << "the speech at the end shows";
    EXPECT_EQ(tallBarColumns(pastThePlayhead, canvas.width() / 2), 0) << "the silence at the start stays low";
    saveShot(pane, u"detail-narrowest-waveform"_s);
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

// The playback row says why the note's recording did not play until another note opens or a
// play starts; a combined note's row does the same for its recording.
TEST_F(MediaInPane, APlayThatFailsSaysWhyUntilAnotherNoteOrAPlay)
{
    RealRefusals players;
    const QString gone = m_dir.filePath(u"gone.caf"_s);
    Note broken = textNote(u"Remember to ask Dana about the budget."_s);
    broken.durationSeconds = 20;
    broken.audioURL = QUrl::fromLocalFile(gone);
    broken = storeNote(broken);
    const Note other = noteWithMedia();
    players.addPlayable(other.audioURL->toLocalFile(), 20);

    VellicotDetailPane pane(*app, makeNoteMediaSlots(&players, {&m_clipboard, &m_files}));
    pane.setMinimumWidth(1);
    pane.resize(760, 720);
    pane.show();
    pane.setNote(broken);
    PlaybackArea *area = pane.findChild<PlaybackArea *>();
    const auto status = [&] {
        const auto *label = area->findChild<QLabel *>();
        return label->isVisibleTo(area) ? label->text() : QString();
    };
    const QString missing = u"Could not play the recording: the file is missing"_s;
    // The failure fits the pane at its narrowest and at a common width, in both looks.
    const auto fitsAndIsShot = [&](const QString &shot) {
        for (const int width : {narrowestPane, 560}) {
            pane.resize(width, 640);
            waitUntil([&] { return pastThePane(pane).empty(); }, 1000);
            EXPECT_EQ(pastThePane(pane), "");
            for (const QString &look : {u"light"_s, u"dark"_s}) {
                Settings::shared().setValue(Appearance::appearanceKey, look);
                QTest::qWait(20);
                saveShot(pane, u"%1-%2-%3"_s.arg(shot).arg(width).arg(look));
            }
        }
        Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
    };
    QTest::mouseClick(area->playButton(), Qt::LeftButton);
    EXPECT_EQ(status(), missing);
    fitsAndIsShot(u"detail-play-failed"_s);

    pane.setNote(other);
    EXPECT_EQ(status(), QString()) << "another note opens";
    QTest::qWait(20);
    EXPECT_LT(area->restartButton()->geometry().right(), area->width() / 2)
        << "the buttons keep to the start";
    pane.setNote(broken);
    EXPECT_EQ(status(), QString());
    QTest::mouseClick(area->playButton(), Qt::LeftButton);
    EXPECT_EQ(status(), missing);
    ASSERT_TRUE(writeCaf(gone, std::vector<float>(16000, 0.1f), 1, 16000));
    players.addPlayable(gone, 1);
    QTest::mouseClick(area->playButton(), Qt::LeftButton);
    EXPECT_TRUE(players.lastPlayer() && players.lastPlayer()->isPlaying());
    EXPECT_EQ(status(), QString()) << "the file came back and plays";

    Note combined = combinedNote();
    combined.sourceRecordings[1].audioURL = QUrl::fromLocalFile(m_dir.filePath(u"deleted.caf"_s));
    combined = storeNote(combined);
    pane.setNote(combined);
    auto *panel = pane.findChild<SourceRecordingsPanel *>();
    ASSERT_TRUE(panel);
    QTest::mouseClick(panel->playButton(1), Qt::LeftButton);
    EXPECT_EQ(panel->failureText(1), missing);
    fitsAndIsShot(u"detail-source-play-failed"_s);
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

    ASSERT_TRUE(finishTask(pane.setCategory(AnyCategory::system(NoteCategory::task))));
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    ASSERT_TRUE(finishTask(app->attachScreenshot(image, note.id)));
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

// How the editor is left: by the header button of this name.
struct EditorEnd
{
    const char *name;
};

class KeyboardAfterEditing : public MediaInPane, public ::testing::WithParamInterface<EditorEnd>
{
};

// Where the keyboard may go: what takes clicks. A count, a badge or any other painted text
// that lets clicks through is no control and never holds the focus (nor shows its frame).
bool takesClicks(const QWidget *widget)
{
    return !widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

QString nameOf(const QWidget *widget)
{
    return widget
        ? QString::fromLatin1(widget->metaObject()->className()) + u" \""_s + widget->objectName() + u"\""_s
        : u"nothing"_s;
}

// Leaving the editor of a combined note, by Save or by Cancel, leaves the keyboard on the
// note's page, where the arrow keys scroll it; and Tab, all the way round from there, stops
// only at controls, never at the counts of the screenshots and the source recordings.
TEST_P(KeyboardAfterEditing, GoesToTheNotesPageAndNeverToACount)
{
    const Note note = combinedNote();
    VellicotDetailPane pane(*app, makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files}));
    pane.resize(900, 700);
    pane.show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.setNote(note);
    ASSERT_TRUE(waitUntil([&] { return pane.findChild<SourceRecordingsPanel *>() != nullptr; }));
    ASSERT_TRUE(pane.transcriptCard());
    const QWidget *page = pane.transcriptCard()->parentWidget()->parentWidget()->parentWidget();
    ASSERT_TRUE(qobject_cast<const QScrollArea *>(page));

    pane.beginEditing();
    ASSERT_TRUE(waitUntil([&] { return pane.editForm()->editor()->hasFocus(); }));
    auto *button = pane.findChild<PaintedButton *>(QString::fromLatin1(GetParam().name));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_TRUE(waitUntil([&] { return !pane.isEditing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), page)
        << "the focus is on " << nameOf(QApplication::focusWidget()).toStdString();

    QStringList notControls;
    const QWidget *first = QApplication::focusWidget();
    constexpr int mostTabs = 200;
    for (int tab = 0; tab < mostTabs && QApplication::focusWidget(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QWidget *focus = QApplication::focusWidget();
        if (focus == first)
            break;
        if (focus && !takesClicks(focus))
            notControls.append(nameOf(focus));
    }
    EXPECT_TRUE(notControls.isEmpty()) << notControls.join(u", "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, KeyboardAfterEditing,
                         ::testing::Values(EditorEnd{"save"}, EditorEnd{"cancel"}),
                         testsupport::RowTestName());

} // namespace
