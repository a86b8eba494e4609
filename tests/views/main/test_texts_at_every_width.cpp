#include "MenuItems.h"
#include "StressRecordings.h"
#include "TestPrinters.h"
#include "ViewsFixture.h"
#include "WholeTexts.h"

#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeFileManager.h"
#include "views/detail/CategoryChip.h"
#include "views/detail/DetailActionBar.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/media/NoteMediaSlots.h"
#include "views/detail/media/ScreenshotThumbnailView.h"
#include "views/main/DashboardView.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"

#include <QImage>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

using testsupport::PrintTo;

// What the window shows while its width is swept.
enum class Library { stressing, oneCategory, empty };
enum class Shown { dashboard, note, noNote };

struct SweepCase
{
    const char *name;
    Library library;
    Shown shown;
    // The note opened: the title of one of the stressing library's notes.
    const char *noteTitle = nullptr;
    const char *appearance = "light";
};

constexpr int widestWindow = 1920;
constexpr int tallWindow = 900;

const QString longCustomName = u"Customer follow-ups and renewals"_s;

// Texts of a note that may end in an ellipsis where they do not fit: its title and the start
// of its text, in the detail pane's header, the notes list and the source recordings, and a
// category's name in the sidebar. Every date, duration, count, caption and heading is whole.
bool mayShorten(const QWidget &widget)
{
    static const QStringList shortened = {u"title"_s, u"recordingTitle"_s, u"recordingPreview"_s,
                                          u"recentText"_s};
    const QString className = QString::fromLatin1(widget.metaObject()->className());
    return shortened.contains(widget.objectName()) || className == u"SidebarRow"_s ||
        (widget.parentWidget() && className == u"QWidget"_s &&
         widget.parentWidget()->inherits("NotesListView"));
}

// The main window over a library that stresses each view, swept from its minimum width to
// the width of a large screen at its minimum height and at a tall one: every date, duration,
// count, caption and heading the window shows is whole at every width, or in a shorter form
// its layout chooses; it never ends in an ellipsis where it fits and is never clipped.
class TextsAtEveryWidth : public ViewsFixture, public ::testing::WithParamInterface<SweepCase>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam().appearance));
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(18, 20)));
        if (GetParam().library == Library::stressing)
            fillLibrary();
        for (int i = 0; GetParam().library == Library::oneCategory && i < 3; ++i)
            saveText(u"An idea to try, number %1."_s.arg(i), 10 * i, NoteCategory::idea);
        view = std::make_unique<MainWindowView>(*app, *profile, clock);
        view->setDetailPaneFactory(
            detailPaneFactory(*app, makeNoteMediaSlots(&players, {&clipboard, &files})));
        view->resize(MainWindowView::minimumWidth, MainWindowView::minimumHeight);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return view->dashboard() != nullptr; }));
        if (GetParam().shown != Shown::dashboard) {
            view->state().selectCategory(std::nullopt);
            std::optional<QUuid> id;
            for (const Note &stored : store().notes()) {
                if (GetParam().noteTitle && stored.title == QString::fromUtf8(GetParam().noteTitle))
                    id = stored.id;
            }
            ASSERT_EQ(id.has_value(), GetParam().shown == Shown::note);
            view->state().setSelectedNoteID(id);
        }
        ASSERT_TRUE(waitForRest(true));
    }

    void TearDown() override
    {
        view.reset();
        ViewsFixture::TearDown();
    }

    void fillLibrary()
    {
        const CustomCategory followUps{QUuid::createUuid(), longCustomName, u"person.2.fill"_s, u"aa3377"_s};
        profile->setCustomCategories({followUps});
        const std::pair<NoteCategory, const char *> kinds[] = {
            {NoteCategory::idea, "Idea"},           {NoteCategory::task, "Task"},
            {NoteCategory::meeting, "Meeting"},     {NoteCategory::journal, "Journal"},
            {NoteCategory::reference, "Reference"}, {NoteCategory::uncategorized, "Uncategorized"},
        };
        int minutesAgo = 60 * 24 * 3;
        for (const auto &[category, title] : kinds) {
            Note n = note(u"Call the printer about the proofs of the spring catalogue and ask whether the "
                          u"paper for the cover can still be changed before the run."_s,
                          clock.now().addSecs(-60 * minutesAgo), category);
            n.title = QString::fromLatin1(title) + u" about the pricing page and the onboarding emails"_s;
            n.durationSeconds = 4000 + minutesAgo;
            save(n);
            minutesAgo -= 97;
        }
        // A short recording of this evening, Reference as the chip: its date line's longer forms
        // fit at more widths, and were cut where the chip left a few pixels too few.
        Note evening =
            note(u"The chapter on layouts, to read again tomorrow."_s, clock.now(), NoteCategory::reference);
        evening.title = u"Evening reading about the layout engines of text editors"_s;
        evening.durationSeconds = 42;
        save(evening);
        Note custom = note(u"Ask the three customers whose contracts end in April what they need."_s,
                           clock.now().addSecs(-3600 * 5), NoteCategory::task);
        custom.title = u"Custom about the renewals"_s;
        custom.customCategoryId = followUps.id;
        custom.durationSeconds = 3725;
        save(custom);
        save(combinedNote());
    }

    // A combined note as a user keeps it: three recordings with long titles, one of them over
    // an hour, and three screenshots; the note itself recorded for over an hour.
    Note combinedNote()
    {
        const QString audio = touchFile(u"note.caf"_s);
        players.addFile(audio, 1);
        Note n = note(u"First the pricing page, then the onboarding emails, then the export of long notes."_s,
                      clock.now().addSecs(-3600), NoteCategory::reference);
        n.title = u"Combined weekly sync with the design team about the onboarding emails"_s;
        n.durationSeconds = 4000;
        n.audioURL = QUrl::fromLocalFile(audio);
        n.sourceRecordings = stressSourceRecordings(n.createdAt.date(), QUrl::fromLocalFile(audio));
        const std::pair<double, QRgb> shots[] = {{4, 0x4f6fb5}, {12, 0x2f7f74}, {3725, 0xe15f32}};
        for (const auto &[seconds, colour] : shots) {
            QImage image(QSize(320, 200), QImage::Format_RGB32);
            image.fill(QColor(colour));
            const QString path = dir.filePath(u"shot-%1.png"_s.arg(seconds));
            image.save(path, "PNG");
            n.screenshots.append({QUuid::createUuid(), n.id, QUrl::fromLocalFile(path), seconds});
        }
        return n;
    }

    // A resize reaches the window at once; the layouts it sets off are posted, and some of
    // them post more.
    void resizeTo(const QSize &size)
    {
        view->resize(size);
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // The word counts and the screenshots' thumbnails come from workers: each figure the
    // dashboard shows is known, and each thumbnail asked for (a tile is, once in view) has come.
    bool workersDone() const
    {
        for (const QWidget *widget : view->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(view.get()))
                continue;
            if (widget->objectName().startsWith(u"statValue-"_s) && heldText(*widget) == u"\u2026"_s)
                return false;
            if (const auto *tile = qobject_cast<const ScreenshotThumbnailView *>(widget);
                tile && tile->thumbnailRequested() && !tile->hasThumbnail())
                return false;
        }
        return true;
    }

    // Runs the event loop until the window is at rest: the nested layouts have followed its
    // size (passes of the event loop in a row moved, showed, hid or changed the text of no
    // widget) and, where `workers` asks for it, what comes from workers is in.
    [[nodiscard]] bool waitForRest(bool workers)
    {
        // The first look comes before any pass; two passes after it are quiet.
        constexpr int quietLooks = 3;
        QList<WidgetPlace> last = places();
        int quiet = 0;
        return waitUntil([&] {
            const QList<WidgetPlace> now = places();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            return quiet >= quietLooks && (!workers || workersDone());
        });
    }

    // The dashboard's category bars, each in the room between its category's name and count,
    // which is at least as long as the names' column: a share shows as a bar, not as a stub.
    QList<TextFault> barFaults() const
    {
        QList<TextFault> faults;
        DashboardView *dashboard = view->dashboard();
        if (!dashboard)
            return faults;
        for (const QWidget *name : dashboard->findChildren<QWidget *>()) {
            if (!name->objectName().startsWith(u"categoryName-"_s))
                continue;
            const QString category = name->objectName().section(u'-', 1);
            const auto *count = dashboard->findChild<QWidget *>(u"categoryCount-"_s + category);
            const int barRoom = count ? count->x() - name->geometry().right() : 0;
            if (barRoom < name->width())
                faults.append(
                    {u"the bar of "_s + category, QString(),
                     u"%1 px of room beside a name column of %2"_s.arg(barRoom).arg(name->width())});
        }
        return faults;
    }

    FakeAudioPlayerFactory players;
    FakeFileManager files;
    std::unique_ptr<MainWindowView> view;

private:
    struct WidgetPlace
    {
        QRect geometry;
        bool visible = false;
        QString text;
        friend bool operator==(const WidgetPlace &, const WidgetPlace &) = default;
    };

    QList<WidgetPlace> places() const
    {
        QList<WidgetPlace> result;
        for (const QWidget *widget : view->findChildren<QWidget *>())
            result.append({widget->geometry(), widget->isVisibleTo(view.get()), heldText(*widget)});
        return result;
    }
};

TEST_P(TextsAtEveryWidth, EveryTextIsWholeOrShortenedByTheLayout)
{
    TextFaultLog log;
    // Every width from the minimum up, at one of the two heights: the even ones at the
    // minimum height, the odd ones at the tall one.
    for (const int height : {MainWindowView::minimumHeight, tallWindow}) {
        const int first = MainWindowView::minimumWidth + (height == tallWindow ? 1 : 0);
        for (int width = first; width <= widestWindow; width += 2) {
            resizeTo({width, height});
            QList<TextFault> faults = textFaults(*view, mayShorten);
            faults += barFaults();
            if (!faults.isEmpty()) {
                // A jump across the whole range of widths may take the nested layouts a few more
                // passes to follow: only what is still cut once they are at rest counts.
                if (!waitForRest(false))
                    faults.append({u"the window"_s, QString(), u"its layouts never came to rest"_s});
                else
                    faults = textFaults(*view, mayShorten) + barFaults();
            }
            log.add(faults, view->size());
        }
    }
    EXPECT_TRUE(log.isEmpty()) << log.report().toStdString();
}

const char *const combinedTitle = "Combined weekly sync with the design team about the onboarding emails";

INSTANTIATE_TEST_SUITE_P(
    Views, TextsAtEveryWidth,
    ::testing::Values(SweepCase{"dashboard", Library::stressing, Shown::dashboard},
                      SweepCase{"dashboardOfOneCategory", Library::oneCategory, Shown::dashboard},
                      SweepCase{"dashboardOfAnEmptyLibrary", Library::empty, Shown::dashboard},
                      SweepCase{"noNoteOpen", Library::empty, Shown::noNote},
                      SweepCase{"ideaNote", Library::stressing, Shown::note,
                                "Idea about the pricing page and the onboarding emails"},
                      SweepCase{"taskNote", Library::stressing, Shown::note,
                                "Task about the pricing page and the onboarding emails"},
                      SweepCase{"meetingNote", Library::stressing, Shown::note,
                                "Meeting about the pricing page and the onboarding emails"},
                      SweepCase{"journalNote", Library::stressing, Shown::note,
                                "Journal about the pricing page and the onboarding emails"},
                      SweepCase{"referenceNote", Library::stressing, Shown::note,
                                "Reference about the pricing page and the onboarding emails"},
                      SweepCase{"shortReferenceNote", Library::stressing, Shown::note,
                                "Evening reading about the layout engines of text editors"},
                      SweepCase{"uncategorizedNote", Library::stressing, Shown::note,
                                "Uncategorized about the pricing page and the onboarding emails"},
                      SweepCase{"customCategoryNote", Library::stressing, Shown::note,
                                "Custom about the renewals"},
                      SweepCase{"combinedNote", Library::stressing, Shown::note, combinedTitle}),
    testsupport::RowTestName());

// Wherever the detail header leaves out its category menu for want of room beside the
// duration, the "More" menu of its compact row offers the same categories, the note's own one
// ticked: at every width from the minimum up, a note of a long custom category or of
// "Reference" can be re-filed from the pane. Where the category menu shows, "More" does not
// repeat it.
class RefilingAtEveryWidth : public TextsAtEveryWidth
{
};

TEST_P(RefilingAtEveryWidth, TheCategoryMenuOrTheMoreMenuOffersTheCategories)
{
    auto *pane = qobject_cast<VellicotDetailPane *>(view->detailPane());
    ASSERT_TRUE(pane);
    const AnyCategory category = pane->categoryChip()->category();
    QMenu categoryMenu;
    CategoryChip::fillMenu(categoryMenu, profile->customCategories(), [](const AnyCategory &) {});
    QStringList offered = menuItems(categoryMenu);
    offered.replace(offered.indexOf(category.displayName()), u"[x] "_s + category.displayName());
    const QWidget *more = pane->actionBar()->findChild<QWidget *>(u"more"_s);
    ASSERT_TRUE(more);

    TextFaultLog log;
    for (int width = MainWindowView::minimumWidth; width <= widestWindow; ++width) {
        resizeTo({width, MainWindowView::minimumHeight});
        const bool menuShows = pane->categoryChip()->isVisibleTo(view.get());
        QMenu moreMenu;
        pane->actionBar()->fillMoreMenu(moreMenu);
        const auto *categories = moreMenu.findChild<QMenu *>(u"categories"_s);
        QString fault;
        if (menuShows && categories)
            fault = u"\"More\" repeats the category menu"_s;
        else if (!menuShows && !more->isVisibleTo(view.get()))
            fault = u"no category menu and no \"More\" button"_s;
        else if (!menuShows && !categories)
            fault = u"no category menu and no categories in \"More\""_s;
        else if (!menuShows && menuItems(*categories) != offered)
            fault = u"\"More\" offers "_s + menuItems(*categories).join(u", "_s);
        if (!fault.isEmpty())
            log.add({{u"the detail header"_s, category.displayName(), fault}}, view->size());
    }
    EXPECT_TRUE(log.isEmpty()) << log.report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Categories, RefilingAtEveryWidth,
    ::testing::Values(SweepCase{"customCategoryNote", Library::stressing, Shown::note,
                                "Custom about the renewals"},
                      SweepCase{"referenceNote", Library::stressing, Shown::note,
                                "Reference about the pricing page and the onboarding emails"},
                      SweepCase{"shortReferenceNote", Library::stressing, Shown::note,
                                "Evening reading about the layout engines of text editors"}),
    testsupport::RowTestName());

// Pictures of the window at a small, a middling and a large size, in each look, under
// build/shots/, for a reviewer to see every text whole; the texts are checked there too.
class TextsInPictures : public TextsAtEveryWidth
{
};

TEST_P(TextsInPictures, ShowEveryTextWhole)
{
    for (const QSize size : {QSize(760, 640), QSize(1100, 720), QSize(1400, 900)}) {
        resizeTo(size);
        ASSERT_TRUE(waitForRest(true));
        shot(*view,
             u"texts-%1-%2x%3"_s.arg(QString::fromLatin1(GetParam().name))
                 .arg(size.width())
                 .arg(size.height()));
        TextFaultLog log;
        log.add(textFaults(*view, mayShorten) + barFaults(), size);
        EXPECT_TRUE(log.isEmpty()) << log.report().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, TextsInPictures,
    ::testing::Values(SweepCase{"dashboard-light", Library::stressing, Shown::dashboard, nullptr, "light"},
                      SweepCase{"dashboard-dark", Library::stressing, Shown::dashboard, nullptr, "dark"},
                      SweepCase{"noNoteOpen-light", Library::empty, Shown::noNote, nullptr, "light"},
                      SweepCase{"noNoteOpen-dark", Library::empty, Shown::noNote, nullptr, "dark"},
                      SweepCase{"combinedNote-light", Library::stressing, Shown::note, combinedTitle,
                                "light"},
                      SweepCase{"combinedNote-dark", Library::stressing, Shown::note, combinedTitle, "dark"},
                      SweepCase{"customCategoryNote-light", Library::stressing, Shown::note,
                                "Custom about the renewals", "light"},
                      SweepCase{"customCategoryNote-dark", Library::stressing, Shown::note,
                                "Custom about the renewals", "dark"}),
    testsupport::RowTestName());

} // namespace
