#include "ViewsFixture.h"

#include "model/AppPaths.h"
#include "views/common/DividerLine.h"
#include "views/common/KitLabel.h"
#include "views/common/PaintedButton.h"
#include "views/main/CombineNotesConfirmationSheet.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"
#include "views/main/NoteDateFilter.h"
#include "views/main/VellicotNotesColumn.h"

#include <QAbstractButton>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <SQLiteCpp/Database.h>

namespace {

// 15:00 local time on a Tuesday: far from midnight and from any clock change.
const QDateTime afternoon(QDate(2026, 3, 10), QTime(15, 0));

class NotesColumn : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        clock.setNow(afternoon);
    }

    void TearDown() override
    {
        m_view.reset();
        ViewsFixture::TearDown();
    }

    // The window in notes mode on all notes.
    MainWindowView &window()
    {
        if (!m_view) {
            m_view = std::make_unique<MainWindowView>(*app, *profile, clock);
            m_view->state().selectCategory(std::nullopt);
        }
        return *m_view;
    }
    VellicotNotesColumn &column() { return *window().notesColumn(); }

    QString text(const char *objectName)
    {
        auto *label = column().findChild<KitLabel *>(QString::fromLatin1(objectName));
        return label ? label->text() : QStringLiteral("<none>");
    }

    PaintedButton *button(const char *objectName)
    {
        return column().findChild<PaintedButton *>(QString::fromLatin1(objectName));
    }

    std::unique_ptr<MainWindowView> m_view;
};

TEST_F(NotesColumn, TodayStartsAtLocalMidnightAndThisWeekSevenCalendarDaysBack)
{
    const QDateTime midnight = afternoon.date().startOfDay();
    save(note(QStringLiteral("at midnight"), midnight));
    save(note(QStringLiteral("just before midnight"), midnight.addSecs(-1)));
    save(note(QStringLiteral("a week ago exactly"), afternoon.addDays(-7)));
    save(note(QStringLiteral("a week and a second ago"), afternoon.addDays(-7).addSecs(-1)));

    const auto texts = [this](NoteFilter filter) {
        QStringList result;
        for (const Note &n : NoteDateFilter::apply(store().notes(), filter, clock.now()))
            result.append(n.transcriptRaw);
        return result;
    };
    EXPECT_EQ(texts(NoteFilter::today), QStringList{QStringLiteral("at midnight")});
    EXPECT_EQ(texts(NoteFilter::thisWeek),
              (QStringList{QStringLiteral("at midnight"), QStringLiteral("just before midnight"),
                           QStringLiteral("a week ago exactly")}));
    EXPECT_EQ(texts(NoteFilter::all).size(), 4);
    EXPECT_EQ(fromRawValue<NoteFilter>(u"This Week"), NoteFilter::thisWeek);
    EXPECT_FALSE(fromRawValue<NoteFilter>(u"this week"));
}

TEST_F(NotesColumn, EmptyStatesSayWhyNothingIsListed)
{
    MainWindowView &view = window();
    auto *body = column().findChild<QStackedWidget *>();
    ASSERT_TRUE(body);
    EXPECT_EQ(text("emptyStoreTitle"), QStringLiteral("No notes yet"));
    view.state().selectCategory(AnyCategory::system(NoteCategory::meeting));
    EXPECT_EQ(text("emptyStoreTitle"), QStringLiteral("No meeting note yet"));

    view.state().selectCategory(std::nullopt);
    saveText(QStringLiteral("an old thought"), 60 * 24 * 3);
    view.searchField()->setText(QStringLiteral(" zebra "));
    EXPECT_EQ(text("noMatchText"), QStringLiteral("No notes match \" zebra \""));
    view.searchField()->setText(QStringLiteral("   "));
    EXPECT_EQ(body->currentIndex(), 2) << "blanks filter nothing: the list shows";

    column().setActiveFilter(NoteFilter::today);
    EXPECT_EQ(text("emptyFilterText"), QStringLiteral("No notes for \"Today\""));
    EXPECT_TRUE(button("selectAllButton")->isHidden());
    button("showAllButton")->click();
    EXPECT_EQ(column().activeFilter(), NoteFilter::all);
    EXPECT_EQ(text("notesCount"), QStringLiteral("1"));
}

// The ticked set is what the counts, the alert and the sheet show, and what is acted on: a
// note that the filter hides is unticked rather than deleted or combined unseen.
TEST_F(NotesColumn, HiddenNotesLeaveTheSelection)
{
    const Note oldA = saveText(QStringLiteral("old a"), 60 * 24 * 2);
    const Note oldB = saveText(QStringLiteral("old b"), 60 * 24 * 2 + 1);
    saveText(QStringLiteral("new a"), 5);
    saveText(QStringLiteral("new b"), 6);
    column().toggleSelection(oldA.id);
    column().toggleSelection(oldB.id);
    EXPECT_TRUE(button("combineButton")->isEnabled());
    EXPECT_EQ(text("selectedCount"), QStringLiteral("2 selected"));

    column().setActiveFilter(NoteFilter::today);
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_EQ(button("selectAllButton")->text(), QStringLiteral("All"));
    column().toggleSelectAll();
    EXPECT_EQ(column().multiSelectedIDs().size(), 2);
    EXPECT_EQ(button("selectAllButton")->text(), QStringLiteral("Clear"));
    column().toggleSelectAll();
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());

    // A search that hides a ticked note drops it too.
    column().setActiveFilter(NoteFilter::all);
    column().toggleSelection(oldA.id);
    EXPECT_FALSE(button("combineButton")->isEnabled());
    window().searchField()->setText(QStringLiteral("new"));
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
}

TEST_F(NotesColumn, DeleteRemovesRowsAndFilesAndMovesTheOpenNote)
{
    Note withFiles = note(QStringLiteral("with files"), afternoon.addSecs(-60));
    withFiles.audioURL =
        QUrl::fromLocalFile(touchFile(AppPaths::audioDirectory() + QStringLiteral("/a.caf")));
    withFiles.screenshots.append(
        {QUuid::createUuid(), withFiles.id,
         QUrl::fromLocalFile(touchFile(AppPaths::screenshotsDirectory() + QStringLiteral("/a.png"))), 1.5});
    save(withFiles);
    const Note plain = saveText(QStringLiteral("plain"), 2);
    const Note kept = saveText(QStringLiteral("kept"), 30);
    const Note newest = saveText(QStringLiteral("newest"), 0);

    window().state().setSelectedNoteID(withFiles.id);
    column().toggleSelection(withFiles.id);
    column().confirmDeleteSelection();
    ASSERT_TRUE(column().deleteAlert());
    EXPECT_EQ(column().deleteAlert()->text(), QStringLiteral("Delete 1 note?"));
    column().deleteAlert()->reject();
    column().toggleSelection(plain.id);
    column().confirmDeleteSelection();
    ASSERT_TRUE(column().deleteAlert());
    EXPECT_EQ(column().deleteAlert()->text(), QStringLiteral("Delete 2 notes?"));
    auto *confirm = column().deleteAlert()->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"));
    ASSERT_TRUE(confirm);
    bool finished = false;
    QObject::connect(&column(), &VellicotNotesColumn::operationFinished, [&finished] { finished = true; });
    confirm->click();

    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_EQ(store().notes().first().id, newest.id);
    EXPECT_EQ(store().notes().last().id, kept.id);
    EXPECT_FALSE(QFile::exists(withFiles.audioURL->toLocalFile()));
    EXPECT_FALSE(QFile::exists(withFiles.screenshots.first().imageURL.toLocalFile()));
    EXPECT_EQ(window().state().selectedNoteID(), newest.id);
    EXPECT_EQ(column().dateFilteredNotes().size(), 2);
}

TEST_F(NotesColumn, CombineThroughTheCoordinatorOpensTheNewNote)
{
    Note first = note(QStringLiteral("first part"), afternoon.addSecs(-600));
    first.title = QStringLiteral("  Trip plan  ");
    first.audioURL = QUrl::fromLocalFile(touchFile(QStringLiteral("Audio/first.caf")));
    first.durationSeconds = 65;
    save(first);
    Note second = note(QStringLiteral("second part"), afternoon.addSecs(-300));
    second.audioURL = QUrl::fromLocalFile(touchFile(QStringLiteral("Audio/second.caf")));
    second.durationSeconds = 30;
    save(second);

    column().toggleSelection(second.id);
    column().toggleSelection(first.id);
    button("combineButton")->click();
    CombineNotesConfirmationSheet *sheet = column().combineSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Trip plan"));
    auto *confirm = sheet->findChild<PaintedButton *>(QStringLiteral("combineConfirmButton"));
    ASSERT_TRUE(confirm);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !column().isCombining() && store().notes().size() == 1; }));

    const Note combined = store().notes().first();
    EXPECT_EQ(combined.title, QStringLiteral("Trip plan"));
    EXPECT_EQ(combined.sourceRecordings.size(), 2);
    EXPECT_TRUE(QFile::exists(first.audioURL->toLocalFile()))
        << "the sources' audio lives on in the new note";
    EXPECT_EQ(window().state().selectedNoteID(), combined.id);
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return !column().combineSheet(); }));
}

// A combination whose note was stored but whose later step failed opens that note and closes
// the sheet, so a second confirmation cannot store the combination twice.
TEST_F(NotesColumn, CombineStoredButNotFinishedOpensTheStoredNote)
{
    const Note first = saveText(QStringLiteral("first part"), 10);
    const Note second = saveText(QStringLiteral("second part"), 5);
    {
        // The sources cannot be deleted: a real refusal of the database file.
        SQLite::Database db(dir.filePath(QStringLiteral("vellicot.sqlite")).toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER keep_notes BEFORE DELETE ON note BEGIN SELECT RAISE(ABORT, 'notes are "
                "kept'); END;");
    }
    column().toggleSelection(first.id);
    column().toggleSelection(second.id);
    column().beginCombine();
    ASSERT_TRUE(column().combineSheet());
    auto combining = column().combineSelectedNotes();
    runTask(std::move(combining));

    ASSERT_EQ(store().notes().size(), 3) << "the sources stay, the combined note is stored";
    std::optional<QUuid> combinedID;
    for (const Note &stored : store().notes()) {
        if (stored.id != first.id && stored.id != second.id)
            combinedID = stored.id;
    }
    ASSERT_TRUE(combinedID);
    EXPECT_EQ(window().state().selectedNoteID(), combinedID);
    EXPECT_TRUE(column().multiSelectedIDs().isEmpty());
    EXPECT_TRUE(
        app->lastErrorMessage().value_or(QString()).startsWith(QStringLiteral("Could not combine notes: ")));
    EXPECT_TRUE(waitUntil([&] { return !column().combineSheet(); }));
}

TEST(CombineSheet, TotalsAndRowsFollowTheNotes)
{
    Note withSources;
    withSources.id = QUuid::createUuid();
    withSources.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    withSources.durationSeconds = 65;
    withSources.title = QString();
    withSources.transcriptClean = QStringLiteral("[BLANK_AUDIO]");
    withSources.transcriptRaw = QStringLiteral("raw words");
    for (int i = 0; i < 2; ++i) {
        withSources.sourceRecordings.append({QUuid::createUuid(), QUuid::createUuid(), std::nullopt,
                                             withSources.createdAt, 30,
                                             QUrl::fromLocalFile(QStringLiteral("/a.caf")), QString()});
        withSources.screenshots.append(
            {QUuid::createUuid(), withSources.id, QUrl::fromLocalFile(QStringLiteral("/s.png")), 0});
    }
    Note withAudio = withSources;
    withAudio.id = QUuid::createUuid();
    withAudio.sourceRecordings.clear();
    withAudio.screenshots.clear();
    withAudio.durationSeconds = 30;
    withAudio.audioURL = QUrl::fromLocalFile(QStringLiteral("/b.caf"));
    Note silent = withAudio;
    silent.id = QUuid::createUuid();
    silent.audioURL.reset();
    silent.durationSeconds = 3600;

    const auto totals = CombineNotesConfirmationSheet::totalsOf({withSources, withAudio});
    EXPECT_EQ(totals.notes, 2);
    EXPECT_EQ(totals.recordings, 3);
    EXPECT_EQ(totals.screenshots, 2);
    EXPECT_EQ(totals.seconds, 95);
    EXPECT_EQ(CombineNotesConfirmationSheet::totalsOf({silent}).recordings, 0);
    EXPECT_EQ(CombineNotesConfirmationSheet::rowTitle(withSources), QStringLiteral("raw words"));
    EXPECT_TRUE(CombineNotesConfirmationSheet::rowDetails(silent).endsWith(QStringLiteral(" \u00b7 60:00")));

    CombineNotesConfirmationSheet sheet({withSources, withAudio, silent}, QString());
    EXPECT_EQ(sheet.findChildren<DividerLine *>().size(), 2);
    sheet.setCombining(true);
    auto *confirm = sheet.findChild<PaintedButton *>(QStringLiteral("combineConfirmButton"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Combining..."));
    EXPECT_FALSE(confirm->isEnabled());
}

} // namespace
