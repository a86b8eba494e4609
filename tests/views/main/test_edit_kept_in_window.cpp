#include "NotesListWindow.h"

#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/VellicotDetailPane.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString typed = u" KEEPTYPED"_s;

// Where the words typed into an edit of Thought 5, and not saved, are once the window has
// taken the pane off it.
enum class KeptIn { thatNote, combinedNote, stillOpenEdit };

// The main window with the real detail pane over a small library: Thought 5, a task from
// yesterday, is being edited with words typed at its end and not saved, when one of the
// window's actions takes the pane off it.
class EditKeptInWindow : public NotesListWindow
{
protected:
    static constexpr int libraryCount = 8;

    static constexpr int edited = 5;

    void SetUp() override
    {
        NotesListWindow::SetUp();
        showLibrary();
    }

    // The window, anew, over the whole library again: nothing open, nothing ticked.
    void showLibrary()
    {
        m_window.reset();
        openDatabaseFile().exec("DELETE FROM note");
        writeLibrary(libraryCount);
        runTask(store().reloadNotes());
        m_window = std::make_unique<MainWindowView>(*app, *profile, clock);
        window().setDetailPaneFactory(detailPaneFactory(*app));
        window().state().selectCategory(std::nullopt);
        window().resize(1100, 720);
        window().show();
        waitForList();
    }

    VellicotDetailPane &pane() { return *static_cast<VellicotDetailPane *>(window().detailPane()); }

    void editAndType(int note)
    {
        window().state().setSelectedNoteID(idOf(note));
        ASSERT_TRUE(waitUntil([&] { return pane().note() && pane().note()->id == idOf(note); }));
        pane().beginEditing();
        ASSERT_TRUE(pane().isEditing());
        NoteEditorView *editor = pane().editForm()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, typed);
    }

    // Ticks the notes and combines them through the sheet, as the user does.
    void combine(const QList<int> &notes)
    {
        for (int note : notes)
            column().toggleSelection(idOf(note));
        QSignalSpy finished(&column(), &VellicotNotesColumn::operationFinished);
        column().beginCombine();
        ASSERT_TRUE(column().combineSheet());
        auto *confirm = column().combineSheet()->findChild<QWidget *>(u"combineConfirmButton"_s);
        ASSERT_TRUE(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    }

    void deleteNotes(const QList<int> &notes)
    {
        for (int note : notes)
            column().toggleSelection(idOf(note));
        QSignalSpy finished(&column(), &VellicotNotesColumn::operationFinished);
        column().confirmDeleteSelection();
        ASSERT_TRUE(column().deleteAlert());
        auto *confirm = column().deleteAlert()->findChild<QPushButton *>(u"confirmDeleteButton"_s);
        ASSERT_TRUE(confirm);
        confirm->click();
        ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    }

    // The cleaned transcripts stored in the file by note id, read past the store.
    QHash<QString, QString> storedTexts()
    {
        QHash<QString, QString> texts;
        SQLite::Database db = openDatabaseFile();
        SQLite::Statement query(db, "SELECT id, transcriptClean FROM note");
        while (query.executeStep())
            texts.insert(QString::fromStdString(query.getColumn(0).getString()),
                         QString::fromStdString(query.getColumn(1).getString()));
        return texts;
    }

    static QString key(int note) { return idOf(note).toString(QUuid::WithoutBraces).toUpper(); }
};

// Every action of the window that takes the pane off the note being edited keeps the words
// typed: in that note, in the note a combine made of it, or in the edit still open (the date
// filter hides its row, a delete of other notes leaves it open). A combine read the note as
// stored before the edit and then deleted it: the words were in no note.
TEST_F(EditKeptInWindow, EveryWayOffTheEditKeepsTheTypedWords)
{
    struct Row
    {
        const char *name;
        std::function<void()> action;
        KeptIn keptIn;
    };
    const Row rows[] = {
        {"another note", [&] { window().state().setSelectedNoteID(idOf(2)); }, KeptIn::thatNote},
        {"a search",
         [&] {
             window().searchField()->setText(u"heron"_s);
             waitForList();
         },
         KeptIn::thatNote},
        {"a category",
         [&] {
             window().state().selectCategory(AnyCategory::system(NoteCategory::task));
             waitForList();
         },
         KeptIn::thatNote},
        {"the dashboard", [&] { window().state().openDashboard(); }, KeptIn::thatNote},
        {"a date filter",
         [&] {
             column().setActiveFilter(NoteFilter::today);
             waitForList();
         },
         KeptIn::stillOpenEdit},
        {"a combine with it",
         [&] {
             combine({2, edited});
         },
         KeptIn::combinedNote},
        {"a combine of others",
         [&] {
             combine({3, 4});
         },
         KeptIn::thatNote},
        {"a delete of others",
         [&] {
             deleteNotes({3, 4});
         },
         KeptIn::stillOpenEdit},
        {"the window hidden", [&] { window().hide(); }, KeptIn::thatNote},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(editAndType(edited));
        row.action();
        switch (row.keptIn) {
        case KeptIn::thatNote:
            EXPECT_TRUE(waitUntil([&] { return storedTexts().value(key(edited)).endsWith(typed); }))
                << storedTexts().value(key(edited)).toStdString();
            break;
        case KeptIn::combinedNote: {
            EXPECT_TRUE(waitUntil([&] { return !storedTexts().contains(key(edited)); })) << "not combined";
            const std::optional<QUuid> open = window().state().selectedNoteID();
            ASSERT_TRUE(open) << "the combined note is not open";
            const QString combined = storedTexts().value(open->toString(QUuid::WithoutBraces).toUpper());
            EXPECT_TRUE(combined.contains(typed)) << combined.toStdString();
            EXPECT_FALSE(pane().isEditing());
            break;
        }
        case KeptIn::stillOpenEdit:
            EXPECT_TRUE(pane().isEditing());
            EXPECT_TRUE(pane().editForm()->editor()->toPlainText().endsWith(typed));
            break;
        }
        // The dashboard takes the pane's place.
        if (window().detailPane()) {
            EXPECT_TRUE(pane().errorText().isEmpty()) << pane().errorText().toStdString();
            pane().cancelEditing();
        }
        ASSERT_NO_FATAL_FAILURE(showLibrary());
    }
}

// An edit kept once stays open and goes on: the words typed after it are kept by the next way
// off it too, a combine with it here, and not only those typed before the first.
TEST_F(EditKeptInWindow, WordsTypedAfterAnEditWasKeptAreKeptToo)
{
    const QString later = u" TYPEDLATER"_s;
    ASSERT_NO_FATAL_FAILURE(editAndType(edited));
    window().hide();
    ASSERT_TRUE(waitUntil([&] { return storedTexts().value(key(edited)).endsWith(typed); }));
    window().show();
    ASSERT_TRUE(pane().isEditing());
    QTest::keyClicks(pane().editForm()->editor(), later);
    ASSERT_NO_FATAL_FAILURE(combine({2, edited}));
    const std::optional<QUuid> open = window().state().selectedNoteID();
    ASSERT_TRUE(open) << "the combined note is not open";
    const QString combined = storedTexts().value(open->toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(combined.contains(typed + later)) << combined.toStdString();
}

// The edit is the user's until Save or Cancel, whatever was kept of it while it stayed open:
// the window minimised or closed to the tray (each keeps what was typed), or a combine with it
// that failed after reading it. Cancel returns the note to what it was when Edit was pressed;
// Save, and leaving the note, store what the form shows, values typed back included; a Save
// is one write, also when the app ends while it runs. A kept write made Cancel a no-op on the
// stored note, and a title or category typed back after it was never stored.
TEST_F(EditKeptInWindow, CancelReturnsToTheNoteAsOpenedAndSaveStoresWhatShows)
{
    enum class Meanwhile { nothing, minimise, trayAndBack, failedCombine };
    enum class End { cancel, save, typedBackThenSave, typedBackThenAnotherNote, anotherNote, quitAfterSave };
    const std::pair<Meanwhile, const char *> meanwhiles[] = {
        {Meanwhile::nothing, "nothing"},
        {Meanwhile::minimise, "minimised"},
        {Meanwhile::trayAndBack, "closed to the tray and opened"},
        {Meanwhile::failedCombine, "a combine that failed"},
    };
    const std::pair<End, const char *> ends[] = {
        {End::cancel, "Cancel"},
        {End::save, "Save"},
        {End::typedBackThenSave, "typed back, Save"},
        {End::typedBackThenAnotherNote, "typed back, another note"},
        {End::anotherNote, "another note"},
        {End::quitAfterSave, "quit right after Save"},
    };
    const QString retitled = u" RETITLED"_s;
    struct Stored
    {
        QString title, text, category, source;
        bool operator==(const Stored &) const = default;
    };
    const auto storedNote = [&] {
        SQLite::Database db = openDatabaseFile();
        SQLite::Statement query(db,
                                "SELECT ifnull(title, ''), transcriptClean, category, categorySource "
                                "FROM note WHERE id = ?");
        query.bind(1, key(edited).toStdString());
        if (!query.executeStep())
            return Stored{u"<gone>"_s, {}, {}, {}};
        return Stored{QString::fromStdString(query.getColumn(0).getString()),
                      QString::fromStdString(query.getColumn(1).getString()),
                      QString::fromStdString(query.getColumn(2).getString()),
                      QString::fromStdString(query.getColumn(3).getString())};
    };
    const auto writes = [&] {
        return openDatabaseFile()
            .execAndGet("SELECT count(*) FROM noteWrites WHERE id = '" + key(edited).toStdString() + "'")
            .getInt();
    };
    const auto typeBack = [&] {
        QLineEdit *title = pane().editForm()->titleField();
        title->setFocus();
        title->end(false);
        for (qsizetype i = 0; i < retitled.size(); ++i)
            QTest::keyClick(title, Qt::Key_Backspace);
        NoteEditorView *editor = pane().editForm()->editor();
        editor->setFocus();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        for (qsizetype i = 0; i < typed.size(); ++i)
            QTest::keyClick(editor, Qt::Key_Backspace);
        pane().setEditCategory(AnyCategory::system(NoteCategory::task));
    };

    for (const auto &[meanwhile, meanwhileName] : meanwhiles) {
        for (const auto &[end, endName] : ends) {
            SCOPED_TRACE(std::string(meanwhileName) + ", then " + endName);
            const Stored opened = storedNote();
            ASSERT_EQ(opened.category, u"task"_s);
            openDatabaseFile().exec("CREATE TABLE IF NOT EXISTS noteWrites (id TEXT); "
                                    "CREATE TRIGGER IF NOT EXISTS countWrites AFTER UPDATE ON note "
                                    "BEGIN INSERT INTO noteWrites VALUES (NEW.id); END");

            ASSERT_NO_FATAL_FAILURE(editAndType(edited));
            QLineEdit *title = pane().editForm()->titleField();
            title->end(false);
            QTest::keyClicks(title, retitled);
            pane().setEditCategory(AnyCategory::system(NoteCategory::idea));
            // What the form shows: the editor's text has its lines, not the note's trailing space.
            const QString shown = pane().editForm()->editor()->toPlainText();
            ASSERT_TRUE(shown.endsWith(typed));
            const Stored edits{opened.title + retitled, shown, u"idea"_s, u"user_overridden"_s};
            const Stored typedBack{opened.title, shown.chopped(typed.size()), opened.category,
                                   u"user_overridden"_s};
            bool kept = true;
            switch (meanwhile) {
            case Meanwhile::nothing:
                kept = false;
                break;
            case Meanwhile::minimise:
                window().showMinimized();
                ASSERT_TRUE(waitUntil([&] { return window().isMinimized(); }));
                break;
            case Meanwhile::trayAndBack:
                window().hide();
                break;
            case Meanwhile::failedCombine:
                openDatabaseFile().exec("CREATE TRIGGER refuseNew BEFORE INSERT ON note "
                                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
                ASSERT_NO_FATAL_FAILURE(combine({2, edited}));
                openDatabaseFile().exec("DROP TRIGGER refuseNew");
                break;
            }
            if (kept)
                ASSERT_TRUE(waitUntil([&] { return storedNote() == edits; })) << "the edit was not kept";
            if (meanwhile == Meanwhile::minimise) {
                window().showNormal();
                ASSERT_TRUE(waitUntil([&] { return !window().isMinimized() && window().isVisible(); }));
            }
            if (meanwhile == Meanwhile::trayAndBack)
                window().show();
            ASSERT_TRUE(pane().isEditing());
            ASSERT_EQ(pane().note()->id, idOf(edited));
            const int before = writes();

            Stored expected;
            int endWrites = 0;
            switch (end) {
            case End::cancel:
                pane().cancelEditing();
                expected = opened;
                endWrites = kept ? 1 : 0;
                break;
            case End::save:
                pane().saveEdits();
                expected = edits;
                endWrites = 1;
                break;
            case End::typedBackThenSave:
                typeBack();
                pane().saveEdits();
                expected = typedBack;
                endWrites = 1;
                break;
            case End::typedBackThenAnotherNote:
                typeBack();
                window().state().setSelectedNoteID(idOf(2));
                expected = typedBack;
                endWrites = 1;
                break;
            case End::anotherNote:
                window().state().setSelectedNoteID(idOf(2));
                expected = edits;
                endWrites = kept ? 0 : 1;
                break;
            case End::quitAfterSave:
                pane().saveEdits();
                m_window.reset();
                expected = edits;
                endWrites = 1;
                break;
            }
            if (m_window)
                EXPECT_TRUE(waitUntil([&] { return !pane().isEditing(); }));
            EXPECT_TRUE(waitUntil([&] { return storedNote() == expected; }))
                << "stored: " << storedNote().title.toStdString() << " | " << storedNote().text.toStdString()
                << " | " << storedNote().category.toStdString() << " | " << storedNote().source.toStdString();
            // Writes land in the order they were handed over: one more, to another note, lands
            // after every write the end made.
            runTask(store().modifyNote(idOf(3), [](Note &) {}));
            EXPECT_EQ(writes() - before, endWrites);
            if (m_window && window().detailPane())
                EXPECT_TRUE(pane().errorText().isEmpty()) << pane().errorText().toStdString();
            ASSERT_NO_FATAL_FAILURE(showLibrary());
        }
    }
}

} // namespace
