/*
 * Checks the short animations of the detail views in both looks. Each case builds and shows a view
 * and starts one animation. The test then finds that QVariantAnimation by its object name, checks
 * its duration, curve and ends, and steps it to its start, middle and end, grabbing the view each
 * time. The fixture gives a stored note, a pane showing it, and a screenshot tile over a PNG that
 * SetUp writes, with a fake clipboard and file manager. `finish` jumps a named animation to its
 * end, so a case can start the reverse run from a finished state.
 */
#include "app/AppStateFixture.h"

#include "app/Appearance.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileManager.h"
#include "storage/NoteStore.h"
#include "views/common/ViewColors.h"
#include "views/detail/media/ScreenshotThumbnailView.h"
#include "views/detail/TaskCheckRow.h"
#include "views/detail/VellicotDetailPane.h"

#include "WaitUntil.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a view looks like, on the window's background so that fades and shadows show.
QImage look(QWidget &view)
{
    // The colour is set on the view itself before the grab, so faded or shadowed parts blend over
    // the window's background and not over the default palette.
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, ViewColors::windowBackground.color());
    view.setPalette(palette);
    return view.grab().toImage();
}

// One short animation of the detail views: the view that runs it, what starts it, and the
// animation the view must then be running.
struct AnimationCase
{
    const char *name;
    std::function<std::unique_ptr<QWidget>()> start;
    const char *animation;
    int durationMs;
    QEasingCurve::Type curve;
    qreal from;
    qreal to;
    // What the finished state must look like, beyond differing from where it started.
    std::function<void(const QImage &)> finished = {};
};

class DetailAnimations : public AppStateFixture
{
protected:
    void SetUp() override
    {
        AppStateFixture::SetUp();
        make();
        // This solid picture backs every tile that shownTile makes; if it cannot be saved, the
        // ASSERT ends SetUp before any case runs.
        QImage image(QSize(320, 200), QImage::Format_RGB32);
        image.fill(QColor(0x4f6fb5));
        m_picture = m_dir.filePath(u"shot.png"_s);
        ASSERT_TRUE(image.save(m_picture, "PNG"));
    }

    Note storedNote()
    {
        Note note;
        note.id = QUuid::createUuid();
        // Fixed values keep the pane's header identical between runs and between the two looks.
        note.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::LocalTime);
        note.title = u"Pricing page review"_s;
        note.transcriptRaw = u"The pricing page needs a second pass before Friday."_s;
        note.transcriptClean = note.transcriptRaw;
        return storeNote(note);
    }

    std::unique_ptr<VellicotDetailPane> shownPane()
    {
        auto pane = std::make_unique<VellicotDetailPane>(*app);
        pane->resize(760, 400);
        pane->setNote(storedNote());
        pane->show();
        // Lets the freshly shown pane lay itself out before a case starts an animation on it.
        QCoreApplication::processEvents();
        return pane;
    }

    std::unique_ptr<ScreenshotThumbnailView> shownTile()
    {
        const NoteScreenshot shot{QUuid::createUuid(), QUuid::createUuid(), QUrl::fromLocalFile(m_picture),
                                  12};
        auto tile =
            std::make_unique<ScreenshotThumbnailView>(shot, ScreenshotDesktop{&m_clipboard, &m_files});
        // Away from the pointer: a hover of its own would change the look under test.
        QCursor::setPos(0, 0);
        tile->move(400, 300);
        tile->show();
        // The thumbnail arrives after show; a grab taken before it loads would compare frames
        // without the picture.
        waitUntil([&] { return tile->hasThumbnail(); });
        return tile;
    }

    static void finish(QWidget &view, const char *name)
    {
        // The animation must exist under this name, since the result is not checked for null.
        // Setting the time to the full duration ends a single run, leaving the view in its final
        // state.
        auto *animation = view.findChild<QVariantAnimation *>(QString::fromLatin1(name));
        animation->setCurrentTime(animation->duration());
    }

    QTemporaryDir m_dir;
    QString m_picture;
    FakeClipboard m_clipboard;
    FakeFileManager m_files;
};

} // namespace

// Each animation runs for its time along its curve between its two ends, and the view follows
// it: half-way it looks like neither end.
TEST_F(DetailAnimations, EachRunsItsCourseAndTheViewFollows)
{
    // Each reverse case runs the forward animation to its end first, so its own run starts from
    // the fully shown state and is expected to go from 1 to 0.
    const AnimationCase cases[] = {
        {"the screenshot badge slides and fades in",
         [&] {
             auto pane = shownPane();
             pane->showScreenshotFeedback();
             return pane;
         },
         "screenshotBadgeMotion", 160, QEasingCurve::OutCubic, 0, 1},
        {"the screenshot badge slides and fades out",
         [&] {
             auto pane = shownPane();
             pane->showScreenshotFeedback();
             finish(*pane, "screenshotBadgeMotion");
             pane->hideScreenshotFeedback();
             return pane;
         },
         "screenshotBadgeMotion", 180, QEasingCurve::InCubic, 1, 0},
        {"a task's tick",
         [] {
             auto row = std::make_unique<TaskCheckRow>(u"Call Anna about the contract"_s);
             row->resize(320, row->heightForWidth(320));
             row->show();
             row->toggle();
             return row;
         },
         "tick", 150, QEasingCurve::InOutQuad, 0, 1},
        {"a screenshot tile's hover",
         [&] {
             auto tile = shownTile();
             QEnterEvent enter(QPointF(40, 40), QPointF(40, 40), QPointF(40, 40));
             QApplication::sendEvent(tile.get(), &enter);
             return tile;
         },
         "hover", 120, QEasingCurve::OutCubic, 0, 1,
         [](const QImage &image) {
             // The hovered shadow spreads 8 below a tile that has moved 4 down: it still
             // darkens the row just above the tile's margin.
             const int below = ScreenshotThumbnailView::kShadowMargin +
                 ScreenshotThumbnailView::kTileSize.height() + ScreenshotThumbnailView::kShadowMargin - 1;
             EXPECT_NE(image.pixelColor(image.width() / 2, below), image.pixelColor(0, 0));
         }},
        {"a screenshot tile's Copied badge comes",
         [&] {
             auto tile = shownTile();
             tile->copyImage();
             return tile;
         },
         "copied", 150, QEasingCurve::InOutQuad, 0, 1},
        {"a screenshot tile's Copied badge goes",
         [&] {
             auto tile = shownTile();
             tile->copyImage();
             finish(*tile, "copied");
             // The badge leaves on its own after a delay; this waits up to 3000 ms for that, and
             // the leaving starts the "copied" animation again with reversed ends.
             EXPECT_TRUE(waitUntil([&] { return !tile->showsCopied(); }, 3000));
             return tile;
         },
         "copied", 200, QEasingCurve::InOutQuad, 1, 0},
    };

    for (const char *appearance : {"light", "dark"}) {
        Settings::shared().setValue(Appearance::appearanceKey, QString::fromLatin1(appearance));
        int index = 0;
        for (const AnimationCase &row : cases) {
            SCOPED_TRACE(std::string(row.name) + ", " + appearance);
            const std::unique_ptr<QWidget> view = row.start();
            auto *animation = view->findChild<QVariantAnimation *>(QString::fromLatin1(row.animation));
            ASSERT_TRUE(animation);
            ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
            EXPECT_EQ(animation->duration(), row.durationMs);
            EXPECT_EQ(animation->easingCurve().type(), row.curve);
            EXPECT_DOUBLE_EQ(animation->startValue().toReal(), row.from);
            EXPECT_DOUBLE_EQ(animation->endValue().toReal(), row.to);

            animation->setCurrentTime(0);
            const QImage begun = look(*view);
            animation->setCurrentTime(row.durationMs / 2);
            const QImage halfWay = look(*view);
            animation->setCurrentTime(row.durationMs);
            const QImage ended = look(*view);
            EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
            EXPECT_NE(halfWay, begun);
            EXPECT_NE(halfWay, ended);
            if (row.finished)
                row.finished(ended);

            // QString::arg fills the lowest placeholder first, so the index takes %1 and the look
            // takes %2. That leaves %3 for "halfway" or "end", giving for example
            // "animation-3-dark-end.png". Because the index restarts for each look, a case keeps
            // its number in both.
            const QString shot = QStringLiteral(VELLICOT_BINARY_DIR "/shots/animation-%1-%2-%3.png")
                                     .arg(++index)
                                     .arg(QString::fromLatin1(appearance));
            QDir().mkpath(QStringLiteral(VELLICOT_BINARY_DIR "/shots"));
            halfWay.save(shot.arg(u"halfway"_s));
            ended.save(shot.arg(u"end"_s));
        }
    }
    // Puts the appearance back to following the system, so later tests do not inherit the last
    // look set in the loop.
    Settings::shared().setValue(Appearance::appearanceKey, u"system"_s);
}
