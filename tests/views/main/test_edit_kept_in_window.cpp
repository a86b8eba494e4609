#include "NotesListWindow.h"

#include "views/detail/CategoryChip.h"
#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/TranscriptCard.h"
#include "views/detail/VellicotDetailPane.h"

#include "HeldWrites.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>

using namespace Qt::StringLiterals;
using testsupport::HeldWrites;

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
// typed: in that note, in the note a combine made of it, or in the edit still open (a search or
// the date filter leaves its row listed, a delete of other notes leaves it open). A combine
// read the note as stored before the edit and then deleted it: the words were in no note.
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
         KeptIn::stillOpenEdit},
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

// While Thought 5 is edited, a search, here for a word only its form holds yet (Ctrl+F, then
// the word letter by letter, as the user types it), leaves the edit alone: its row stays listed,
// the pane stays on it, nothing is written. Cancel leaves the note as it was, and the search
// then applies to it again. At the first letter the search dropped the note from the list, the
// pane left it, and the edit was written and closed, with no Cancel left.
TEST_F(EditKeptInWindow, ASearchForAWordOnlyTheFormHoldsLeavesTheEditAlone)
{
    const QString word = u"ZQXJ"_s;
    openDatabaseFile().exec("CREATE TABLE noteWrites (id TEXT); "
                            "CREATE TRIGGER countWrites AFTER UPDATE ON note "
                            "BEGIN INSERT INTO noteWrites VALUES (NEW.id); END");
    const QString opened = storedTexts().value(key(edited));
    ASSERT_NO_FATAL_FAILURE(editAndType(edited));
    NoteEditorView *editor = pane().editForm()->editor();
    QTest::keyClicks(editor, u" "_s + word);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window().searchField()->hasFocus());
    for (const QChar letter : word) {
        SCOPED_TRACE(window().searchField()->text().toStdString() + letter.toLatin1());
        QTest::keyClick(window().searchField(), letter.toLatin1());
        waitForList();
        EXPECT_TRUE(pane().isEditing());
        ASSERT_TRUE(pane().note());
        EXPECT_EQ(pane().note()->id, idOf(edited));
        ASSERT_EQ(column().dateFilteredNotes().size(), 1);
        EXPECT_EQ(column().dateFilteredNotes().first().id, idOf(edited));
    }
    EXPECT_TRUE(editor->toPlainText().endsWith(typed + u" "_s + word));
    EXPECT_EQ(openDatabaseFile().execAndGet("SELECT count(*) FROM noteWrites").getInt(), 0);
    pane().cancelEditing();
    EXPECT_TRUE(waitUntil([&] { return column().dateFilteredNotes().isEmpty(); }))
        << "the search does not apply once the edit has ended";
    EXPECT_EQ(storedTexts().value(key(edited)), opened);
    EXPECT_EQ(openDatabaseFile().execAndGet("SELECT count(*) FROM noteWrites").getInt(), 0);
    EXPECT_TRUE(pane().errorText().isEmpty()) << pane().errorText().toStdString();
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
// that failed after reading it, a category picked on the saved toast after such a keep.
// Cancel returns the note to what it was when Edit was pressed, but for a part changed
// elsewhere since; Save, and leaving the note, store what the form shows, values typed back
// included; a Save is one write, also when the app ends while it runs. The ends held while
// their writes run: from Cancel on, the pane shows, and Edit opens, the note as opened; while a
// Save is written nothing typed shows in the form and Cancel does nothing, and Edit after
// leaving the note and coming back opens what the Save writes; from Cancel on, the notes list
// shows the note as the pane does. A kept write made Cancel a no-op
// on the stored note, and a title or category typed back after it was never stored; Cancel
// then put the toast's category back as it was before the edit; Edit right after Cancel
// opened the kept words, and words typed during a Save showed and were dropped; the list showed
// the cancelled words for as long as the put-back was on its way.
TEST_F(EditKeptInWindow, CancelReturnsToTheNoteAsOpenedAndSaveStoresWhatShows)
{
    enum class Meanwhile { nothing, minimise, trayAndBack, failedCombine, categoryElsewhere };
    enum class End {
        cancel,
        save,
        typedBackThenSave,
        typedBackThenAnotherNote,
        anotherNote,
        quitAfterSave,
        cancelThenEditAtOnce,
        typingAndCancelDuringSave,
        awayAndEditAgainDuringSave,
    };
    const std::pair<Meanwhile, const char *> meanwhiles[] = {
        {Meanwhile::nothing, "nothing"},
        {Meanwhile::minimise, "minimised"},
        {Meanwhile::trayAndBack, "closed to the tray and opened"},
        {Meanwhile::failedCombine, "a combine that failed"},
        {Meanwhile::categoryElsewhere, "minimised, then a category picked on the saved toast"},
    };
    const std::pair<End, const char *> ends[] = {
        {End::cancel, "Cancel"},
        {End::save, "Save"},
        {End::typedBackThenSave, "typed back, Save"},
        {End::typedBackThenAnotherNote, "typed back, another note"},
        {End::anotherNote, "another note"},
        {End::quitAfterSave, "quit right after Save"},
        {End::cancelThenEditAtOnce, "Cancel, Edit at once, Save, all while written"},
        {End::typingAndCancelDuringSave, "Save, typing and Cancel while it is written"},
        {End::awayAndEditAgainDuringSave, "Save, another note and back, Edit, Save, all while written"},
    };
    const QString retitled = u" RETITLED"_s;
    const QString typedLater = u" TYPEDLATER"_s;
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

    // What the toast writes, the category and its source, as AppState's change of the saved
    // note's category does.
    const auto pickOnToast = [&] {
        runTask(store().modifyNote(idOf(edited), [](Note &note) {
            NoteEditSession::applyCategory(note, AnyCategory::system(NoteCategory::journal));
        }));
    };
    const auto typeAtEnd = [&](const QString &words) {
        NoteEditorView *editor = pane().editForm()->editor();
        QTextCursor cursor = editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, words);
    };
    const auto listedText = [&] {
        for (const Note &note : store().notes()) {
            if (note.id == idOf(edited))
                return note.transcriptClean;
        }
        return QString();
    };
    const auto showNote = [&](int note) {
        window().state().setSelectedNoteID(idOf(note));
        return waitUntil([&] { return pane().note() && pane().note()->id == idOf(note); });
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
            case Meanwhile::categoryElsewhere:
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
            if (kept) {
                // In the file, and read back into the window's list.
                ASSERT_TRUE(waitUntil([&] { return storedNote() == edits && listedText().endsWith(typed); }))
                    << "the edit was not kept";
            }
            if (meanwhile == Meanwhile::minimise || meanwhile == Meanwhile::categoryElsewhere) {
                window().showNormal();
                ASSERT_TRUE(waitUntil([&] { return !window().isMinimized() && window().isVisible(); }));
            }
            if (meanwhile == Meanwhile::trayAndBack)
                window().show();
            ASSERT_TRUE(pane().isEditing());
            ASSERT_EQ(pane().note()->id, idOf(edited));
            // Where the end does not write the category again, it stays as picked on the toast.
            std::optional<QString> toastCategory;
            if (meanwhile == Meanwhile::categoryElsewhere) {
                pickOnToast();
                toastCategory = u"journal"_s;
            }
            const int before = writes();

            Stored expected;
            int endWrites = 0;
            switch (end) {
            case End::cancel:
                pane().cancelEditing();
                expected = opened;
                if (toastCategory) {
                    expected.category = *toastCategory;
                    expected.source = u"user_overridden"_s;
                }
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
                expected.category = toastCategory.value_or(edits.category);
                endWrites = kept ? 0 : 1;
                break;
            case End::quitAfterSave:
                pane().saveEdits();
                m_window.reset();
                expected = edits;
                endWrites = 1;
                break;
            case End::cancelThenEditAtOnce: {
                HeldWrites held(store());
                pane().cancelEditing();
                EXPECT_EQ(pane().titleText(), opened.title);
                EXPECT_TRUE(waitUntil([&] {
                    const QList<Note> listed = column().dateFilteredNotes();
                    const auto row = std::find_if(listed.cbegin(), listed.cend(),
                                                  [&](const Note &note) { return note.id == idOf(edited); });
                    return row != listed.cend() && row->transcriptClean == opened.text &&
                        row->title.value_or(QString()) == opened.title;
                })) << "the list row shows another note than the pane";
                ASSERT_TRUE(waitUntil([&] { return pane().transcriptCard(); }));
                EXPECT_TRUE(waitUntil([&] {
                    return pane().transcriptCard()->transcriptShown() == typedBack.text;
                })) << "shown after Cancel: "
                    << pane().transcriptCard()->transcriptShown().toStdString();
                pane().beginEditing();
                ASSERT_TRUE(pane().isEditing());
                EXPECT_EQ(pane().editForm()->titleField()->text(), opened.title);
                EXPECT_EQ(pane().editForm()->editor()->toPlainText(), typedBack.text);
                EXPECT_TRUE(pane().editCategoryChip()->category() ==
                            AnyCategory::system(toastCategory ? NoteCategory::journal : NoteCategory::task))
                    << pane().editCategoryChip()->category().displayName().toStdString();
                typeAtEnd(typedLater);
                expected = {opened.title, pane().editForm()->editor()->toPlainText(),
                            toastCategory.value_or(opened.category), u"user_overridden"_s};
                pane().saveEdits();
                held.release();
                endWrites = kept ? 2 : 1;
                break;
            }
            case End::typingAndCancelDuringSave: {
                NoteEditorView *editor = pane().editForm()->editor();
                editor->setFocus();
                HeldWrites held(store());
                pane().saveEdits();
                // Where the keys go: the window's focus, as the user's typing does.
                QWidget *keys = window().focusWidget() ? window().focusWidget() : &window();
                QTest::keyClicks(keys, typedLater);
                QTest::keyClick(keys, Qt::Key_Return);
                pane().cancelEditing();
                EXPECT_TRUE(pane().isEditing()) << "Cancel closed the edit its Save was writing";
                EXPECT_EQ(editor->toPlainText(), shown) << "shown while the Save was written";
                EXPECT_EQ(pane().editForm()->titleField()->text(), edits.title);
                held.release();
                expected = edits;
                endWrites = 1;
                break;
            }
            case End::awayAndEditAgainDuringSave: {
                HeldWrites held(store());
                pane().saveEdits();
                ASSERT_TRUE(showNote(2));
                ASSERT_TRUE(showNote(edited));
                EXPECT_EQ(pane().titleText(), edits.title);
                pane().beginEditing();
                ASSERT_TRUE(pane().isEditing());
                EXPECT_EQ(pane().editForm()->titleField()->text(), edits.title);
                EXPECT_EQ(pane().editForm()->editor()->toPlainText(), shown);
                typeAtEnd(typedLater);
                expected = edits;
                expected.text = pane().editForm()->editor()->toPlainText();
                pane().saveEdits();
                held.release();
                endWrites = 2;
                break;
            }
            }
            if (m_window) {
                EXPECT_TRUE(waitUntil([&] { return !pane().isEditing(); }));
            }
            EXPECT_TRUE(waitUntil([&] { return storedNote() == expected; }))
                << "stored: " << storedNote().title.toStdString() << " | " << storedNote().text.toStdString()
                << " | " << storedNote().category.toStdString() << " | " << storedNote().source.toStdString();
            // Writes land in the order they were handed over: one more, to another note, lands
            // after every write the end made.
            runTask(store().modifyNote(idOf(3), [](Note &) {}));
            EXPECT_EQ(writes() - before, endWrites);
            if (m_window && window().detailPane()) {
                EXPECT_TRUE(pane().errorText().isEmpty()) << pane().errorText().toStdString();
            }
            ASSERT_NO_FATAL_FAILURE(showLibrary());
        }
    }
}

} // namespace
