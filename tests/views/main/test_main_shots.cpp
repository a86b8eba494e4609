/*
 * Puts the main window and a single note card on screen in the light and the dark appearance and
 * saves a picture of each state through `shot`. `SetUp` pins the clock, so times shown relative to
 * now come out the same in every run. `fill` stores a fixed set of notes against that clock, and
 * each test then puts the view into one state before `show` lays it out. Every picture name
 * carries the appearance, so the two looks of one state can be told apart.
 */
#include "ViewsFixture.h"

#include "services/capture/PermissionsManager.h"
#include "services/speech/Transcriber.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteCardView.h"
#include "views/main/VellicotNotesColumn.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>

namespace {

// Pictures of each main view in both appearances, for a reviewer to compare with the layouts.
class MainShots : public ViewsFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam()));
        clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    }

    // For example, `name("notes")` under the "dark" parameter gives "main-notes-dark".
    QString name(const char *view) const
    {
        return QStringLiteral("main-%1-%2").arg(QString::fromLatin1(view), QString::fromLatin1(GetParam()));
    }

    // Five notes from ten minutes to nine days before the pinned time, across several system
    // categories; the milk note also sits in the custom category "Errands" and has no title.
    void fill()
    {
        const CustomCategory errands{QUuid::createUuid(), QStringLiteral("Errands"),
                                     QStringLiteral("tag.fill"), QStringLiteral("aa3377")};
        profile->setCustomCategories({errands});
        Note plan =
            note(QStringLiteral("We should review the design for the release and then update the customers "
                                "about the timeline, because the budget question remains open."),
                 clock.now().addSecs(-600), NoteCategory::meeting);
        plan.title = QStringLiteral("Release planning");
        plan.durationSeconds = 184;
        save(plan);
        save(note(QStringLiteral("Call the dentist tomorrow morning about the appointment."),
                  clock.now().addSecs(-3600), NoteCategory::task));
        Note idea =
            note(QStringLiteral("Maybe build a prototype next week with the new database layer, ship quickly "
                                "and ask Anna for feedback on the invoice flow."),
                 clock.now().addDays(-2), NoteCategory::idea);
        idea.durationSeconds = 75;
        save(idea);
        Note milk = note(QStringLiteral("Buy milk, bread and coffee on the way home."),
                         clock.now().addDays(-3), NoteCategory::task);
        milk.customCategoryId = errands.id;
        milk.title = QString();
        save(milk);
        save(note(QStringLiteral("Today I finally finished the long book about the history of maps."),
                  clock.now().addDays(-9), NoteCategory::journal));
    }

    void show(MainWindowView &view)
    {
        view.resize(1100, 720);
        view.show();
        QApplication::processEvents();
        // The condition never holds, so this just keeps events running for the whole timeout of
        // 150, which lets the layout settle before the picture.
        waitUntil([] { return false; }, 150);
    }
};

TEST_P(MainShots, Dashboard)
{
    fill();
    MainWindowView view(*app, *profile, clock);
    show(view);
    shot(view, name("dashboard"));
}

TEST_P(MainShots, NotesWithSelection)
{
    fill();
    // Microphone access is refused so that this picture shows the window in that state.
    permissions.micStatus = MicAuthorization::denied;
    app->permissionsManager()->refresh();
    MainWindowView view(*app, *profile, clock);
    view.state().selectCategory(std::nullopt);
    const QList<Note> notes = store().notes();
    // One note is opened while two others are checked for combining; this needs at least three
    // stored notes, and `fill` stores five.
    view.state().setSelectedNoteID(notes.at(1).id);
    view.notesColumn()->toggleSelection(notes.at(0).id);
    view.notesColumn()->toggleSelection(notes.at(2).id);
    show(view);
    shot(view, name("notes"));

    view.notesColumn()->beginCombine();
    // The sheet is dereferenced below, so a missing sheet must stop the test here.
    ASSERT_TRUE(view.notesColumn()->combineSheet());
    QApplication::processEvents();
    shot(*view.notesColumn()->combineSheet(), name("combine-sheet"));
}

TEST_P(MainShots, EmptyStoreAndModelFailure)
{
    // With the download failing, loading the model ends in the failed status; the wait makes sure
    // the window is built only after that status is reached.
    engine->downloadError = QStringLiteral("offline");
    auto loading = app->transcriber()->ensureModelLoaded(profile->transcriptionModel());
    waitUntil([&] { return app->transcriber()->status().is(Transcriber::Status::Kind::failed); });
    MainWindowView view(*app, *profile, clock);
    // Nothing is stored in this test, so the task category shows its empty state.
    view.state().selectCategory(AnyCategory::system(NoteCategory::task));
    show(view);
    shot(view, name("empty"));
}

TEST_P(MainShots, FiltersAndSearch)
{
    fill();
    MainWindowView view(*app, *profile, clock);
    // None of the stored texts contain "zebra".
    view.searchField()->setText(QStringLiteral("zebra"));
    show(view);
    shot(view, name("no-match"));
    view.searchField()->clear();
    // The only journal note is nine days old, so the today filter combined with the journal
    // category matches nothing.
    view.notesColumn()->setActiveFilter(NoteFilter::today);
    view.state().selectCategory(AnyCategory::system(NoteCategory::journal));
    QApplication::processEvents();
    shot(view, name("empty-filter"));
}

TEST_P(MainShots, NoteCard)
{
    Note card =
        note(QStringLiteral("We should review the design for the release and then update the customers about "
                            "the timeline, because the budget question remains open and nobody owns it."),
             clock.now().addSecs(-7200), NoteCategory::meeting);
    NoteCardView view(card, *profile, clock);
    // The height comes from the card's own size hint at a width of 300.
    view.resize(300, view.sizeHint().height());
    view.setAutoFillBackground(true);
    view.show();
    QApplication::processEvents();
    shot(view, name("note-card"));
}

// The parameter becomes the test name suffix, for example "Dashboard/dark".
INSTANTIATE_TEST_SUITE_P(Looks, MainShots, ::testing::Values("light", "dark"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
