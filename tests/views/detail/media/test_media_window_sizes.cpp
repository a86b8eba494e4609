#include "app/AppStateFixture.h"

#include "AudioFixture.h"
#include "LayoutsAtRest.h"
#include "MediaShots.h"
#include "StressRecordings.h"
#include "TestPrinters.h"

#include "app/Appearance.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileManager.h"
#include "views/common/DateText.h"
#include "views/common/Duration.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedBadge.h"
#include "views/common/WholeTextWidth.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/media/ScreenshotTimelineView.h"
#include "views/detail/media/SourceRecordingsPanel.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"

#include "WaitUntil.h"

#include <QAbstractScrollArea>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

struct WindowCase
{
    const char *name;
    QSize size;
    const char *appearance;
};

using testsupport::PrintTo;

// The right edge of what shows of the scroll area's page the widget lies in, in the widget's
// own coordinates: past it, the widget runs under the scroll bar or out of the pane.
int visibleRight(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() == w)
            return widget->mapFrom(w, QPoint(w->width(), 0)).x();
    }
    return widget->width();
}

// Why a label that must show whole does not, or nothing: cut by an ellipsis, a word broken
// across lines, too short for its lines, or reaching past what shows.
QString cutOf(const KitLabel &label)
{
    const int width = label.contentsRect().width();
    if (!label.wordWrap()) {
        const int needed = wholeTextWidth(label.font(), label.text());
        if (needed > width)
            return u"needs %1 px on its line, has %2"_s.arg(needed).arg(width);
    } else {
        for (const QString &word : label.text().split(u' ', Qt::SkipEmptyParts)) {
            if (wholeTextWidth(label.font(), word) > width)
                return u"\"%1\" needs %2 px, the label has %3"_s.arg(word)
                    .arg(wholeTextWidth(label.font(), word))
                    .arg(width);
        }
        if (label.height() < label.heightForWidth(label.width()))
            return u"%1 px high, its lines need %2"_s.arg(label.height())
                .arg(label.heightForWidth(label.width()));
    }
    if (label.contentsRect().right() >= visibleRight(&label))
        return u"reaches to %1 of %2"_s.arg(label.contentsRect().right()).arg(visibleRight(&label));
    return QString();
}

// What of the pane's captions, counts, dates and durations does not show whole, each kind found
// counted in `found`.
QStringList cutParts(const VellicotDetailPane *detail, QMap<QString, int> *found = nullptr)
{
    QMap<QString, int> counted;
    QStringList cut;
    for (const KitLabel *label : detail->findChildren<KitLabel *>()) {
        const QString kind = label->objectName();
        if (!QStringList{u"caption"_s, u"recordingDate"_s, u"dateLine"_s}.contains(kind))
            continue;
        ++counted[kind];
        QString why = label->isVisibleTo(detail) ? cutOf(*label) : u"hidden"_s;
        // The header's date may shorten, down to the duration alone.
        if (kind == u"dateLine"_s && !label->text().endsWith(formatDuration(4000)))
            why += u" without its duration"_s;
        if (!why.isEmpty())
            cut.append(u"%1 \"%2\": %3"_s.arg(kind, label->text(), why));
    }
    for (const PaintedBadge *count : detail->findChildren<PaintedBadge *>(u"count"_s)) {
        ++counted[u"count"_s];
        if (!count->isVisibleTo(detail) || count->width() < count->sizeHint().width() ||
            count->geometry().right() >= visibleRight(count->parentWidget()))
            cut.append(u"count \"%1\" %2 px wide of %3"_s.arg(count->text())
                           .arg(count->width())
                           .arg(count->sizeHint().width()));
    }
    if (found)
        *found = counted;
    return cut;
}

// A combined note as a user keeps it: three recordings with long titles, one of them over an
// hour, and three screenshots; the note itself recorded for over an hour.
class MediaInWindow : public AppStateFixture, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        make();
        Settings::shared().setValue(Appearance::appearanceKey, QString::fromLatin1(GetParam().appearance));
        m_note = storeNote(combinedNote());
        m_window = std::make_unique<MainWindowView>(*app);
        const DetailMediaSlots media = makeNoteMediaSlots(&m_players, {&m_clipboard, &m_files});
        m_window->setDetailPaneFactory(detailPaneFactory(*app, media));
        m_window->resize(GetParam().size);
        m_window->show();
        ASSERT_TRUE(waitUntil([&] { return m_window->dashboard() != nullptr; }));
        m_window->state().selectCategory(std::nullopt);
        m_window->state().setSelectedNoteID(m_note.id);
        ASSERT_TRUE(waitUntil([&] { return pane() && pane()->findChild<SourceRecordingsPanel *>(); }));
        auto *timeline = pane()->findChild<ScreenshotTimelineView *>();
        waitUntil([&] {
            return std::all_of(timeline->tiles().begin(), timeline->tiles().end(),
                               [](auto *tile) { return tile->hasThumbnail(); });
        });
        // The nested layouts settle over a few passes of the event loop.
        waitUntil([] { return false; }, 300);
    }

    void TearDown() override
    {
        m_window.reset();
        Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
        AppStateFixture::TearDown();
    }

    VellicotDetailPane *pane() const { return qobject_cast<VellicotDetailPane *>(m_window->detailPane()); }

    Note combinedNote()
    {
        const QString audio = m_dir.filePath(u"note.caf"_s);
        EXPECT_TRUE(writeCaf(audio, std::vector<float>(16000, 0.1f), 1, 16000));
        m_players.addFile(audio, 1);
        Note note;
        note.id = QUuid::createUuid();
        note.createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, 52), Qt::LocalTime);
        note.title = u"Weekly sync with the design team about the onboarding emails"_s;
        note.transcriptRaw = note.transcriptClean =
            u"First the pricing page, then the onboarding emails, then the export of long notes."_s;
        note.durationSeconds = 4000;
        note.audioURL = QUrl::fromLocalFile(audio);
        note.sourceRecordings = stressSourceRecordings(note.createdAt.date(), QUrl::fromLocalFile(audio));
        const std::pair<double, QRgb> shots[] = {{4, 0x4f6fb5}, {12, 0x2f7f74}, {30, 0xe15f32}};
        for (const auto &[seconds, colour] : shots) {
            QImage image(QSize(1280, 800), QImage::Format_RGB32);
            image.fill(QColor(colour));
            const QString path = m_dir.filePath(u"shot-%1.png"_s.arg(seconds));
            image.save(path, "PNG");
            note.screenshots.append({QUuid::createUuid(), note.id, QUrl::fromLocalFile(path), seconds});
        }
        return note;
    }

    QTemporaryDir m_dir;
    FakeAudioPlayerFactory m_players;
    FakeClipboard m_clipboard;
    FakeFileManager m_files;
    Note m_note;
    std::unique_ptr<MainWindowView> m_window;
};

// Every caption, count, date and duration of the pane's header and media panels shows whole,
// at the window's minimum size and above: where a line is too narrow the layout takes another
// shape rather than cut one of them.
TEST_P(MediaInWindow, CaptionsCountsDatesAndDurationsAreWhole)
{
    VellicotDetailPane *detail = pane();
    saveShot(*m_window, u"detail-media-window-%1"_s.arg(QString::fromLatin1(GetParam().name)));
    // The whole reading page, also what lies below the fold.
    saveShot(*detail->transcriptCard()->parentWidget(),
             u"detail-media-window-%1-page"_s.arg(QString::fromLatin1(GetParam().name)));

    QMap<QString, int> found;
    const QStringList cut = cutParts(detail, &found);
    for (const PaintedBadge *count : detail->findChildren<PaintedBadge *>(u"count"_s))
        EXPECT_EQ(count->text(), u"3"_s);
    EXPECT_EQ(found.value(u"caption"_s), 2) << "the screenshots' and the recordings' captions";
    EXPECT_EQ(found.value(u"count"_s), 2);
    EXPECT_EQ(found.value(u"recordingDate"_s), 3);
    EXPECT_EQ(found.value(u"dateLine"_s), 1);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    EXPECT_EQ(detail->dateLineText(),
              DateText::abbreviatedDateShortTime(m_note.createdAt) + u" \u00b7 "_s + formatDuration(4000));
}

// Calls back before each paint of a widget: what it shows then is what the screen gets.
class EachPaint : public QObject
{
public:
    EachPaint(QWidget *widget, std::function<void()> see)
        : m_see(std::move(see))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_see();
        return false;
    }

private:
    std::function<void()> m_see;
};

// The same window given other sizes; the shapes the parts take do not depend on the appearance.
class MediaInResizedWindow : public MediaInWindow
{
};

// The window given another size at once, as a window manager hands it over: every frame painted
// from then on shows every caption, count, date and duration whole. The parts that take another
// shape at the new width (a recording's row, a caption, the header's actions) are placed for it
// before the paint Qt gives a resized window in the turn that resizes it, and the layouts around
// them before a later one.
TEST_P(MediaInResizedWindow, EveryFrameShowsThemWhole)
{
    VellicotDetailPane *detail = pane();
    QStringList cut;
    const EachPaint watch(detail, [&] {
        for (const QString &part : cutParts(detail))
            cut.append(u"%1x%2: %3"_s.arg(m_window->width()).arg(m_window->height()).arg(part));
    });
    const QSize sizes[] = {{760, 640}, {1400, 900}, {1100, 720}, {760, 640}};
    for (const QSize size : sizes) {
        if (size == m_window->size())
            continue;
        m_window->resize(size);
        // The frames until the layouts come to rest count too.
        ASSERT_TRUE(waitUntil([&] { return m_window->size() == size && layoutsAtRest(detail); }));
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, MediaInWindow,
                         ::testing::Values(WindowCase{"760x640-light", {760, 640}, "light"},
                                           WindowCase{"760x640-dark", {760, 640}, "dark"},
                                           WindowCase{"1100x720-light", {1100, 720}, "light"},
                                           WindowCase{"1100x720-dark", {1100, 720}, "dark"},
                                           WindowCase{"1400x900-light", {1400, 900}, "light"},
                                           WindowCase{"1400x900-dark", {1400, 900}, "dark"}),
                         testsupport::RowTestName());
INSTANTIATE_TEST_SUITE_P(Sizes, MediaInResizedWindow,
                         ::testing::Values(WindowCase{"760x640", {760, 640}, "light"},
                                           WindowCase{"1100x720", {1100, 720}, "light"},
                                           WindowCase{"1400x900", {1400, 900}, "light"}),
                         testsupport::RowTestName());

} // namespace
