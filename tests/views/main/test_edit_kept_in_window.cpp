#include "NotesListWindow.h"

#include "views/detail/DetailPaneFactory.h"
#include "views/detail/EditForm.h"
#include "views/detail/NoteEditorView.h"
#include "views/detail/VellicotDetailPane.h"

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

} // namespace
