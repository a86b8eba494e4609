/*
 * Checks how NotesListModel::setNotes reports a new list of notes to attached views. Each case is
 * written as letters: letterNote turns a letter into a note whose id and text both come from that
 * letter, so the "before" and "after" lists agree on which note is which. The parameterised test
 * loads the before list, attaches a fatal QAbstractItemModelTester and signal spies, then sets the
 * after list with some notes edited. It then compares the rows and the counts of insert, remove,
 * change and reset signals with the case's figures.
 */
#include "TestPrinters.h"

#include "views/main/NotesListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// A note named by one letter, its id made from the letter so every list agrees on it.
Note letterNote(QChar letter)
{
    Note note;
    // The last two hex digits of the id are the letter's code, so 'a' (0x61) always gives the same
    // id ending in 61 in every list.
    note.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000%1")
                                    .arg(int(letter.unicode()), 2, 16, QLatin1Char('0')));
    // Both texts end in the letter, so transcriptRaw.back() recovers it even after the clean text
    // is edited.
    note.transcriptClean = note.transcriptRaw = QStringLiteral("note ") + letter;
    return note;
}

QList<Note> lettered(QStringView letters)
{
    QList<Note> notes;
    for (const QChar letter : letters)
        notes.append(letterNote(letter));
    return notes;
}

QString lettersOf(const NotesListModel &model)
{
    QString letters;
    for (int row = 0; row < model.rowCount(); ++row)
        letters += model.noteAt(row).transcriptRaw.back();
    return letters;
}

struct ListChange
{
    const char *name;
    QString before;
    QString after;
    // The letters whose notes changed their text from the list before.
    QString edited;
    // Count of rowsInserted signals expected, one per contiguous run: "bcde" to "abcde" is one
    // run.
    int insertedRuns;
    int removedRuns;
    // When true, only modelReset is checked, since a reset replaces every row at once.
    bool reset;
};
using testsupport::PrintTo;

class NotesListModelChange : public ::testing::TestWithParam<ListChange>
{
};

// A list that keeps the notes of the one before in their order tells the view each run of
// inserted and removed rows and each changed row, every step consistent for a model tester;
// any other list replaces the rows in one reset.
TEST_P(NotesListModelChange, TellsTheRowsThatChanged)
{
    const ListChange &change = GetParam();
    NotesListModel model;
    model.setNotes(lettered(change.before));
    // Fatal mode aborts the test at the first signal sequence that leaves the model inconsistent.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Each inserted row shows its own note as soon as it is told.
    QString seenInserted;
    // Connected after the spies and reading noteAt inside the slot, so the model must already hold
    // the new notes when it emits rowsInserted.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             seenInserted += model.noteAt(row).transcriptRaw.back();
                     });

    // Only transcriptClean gets the suffix; transcriptRaw keeps the letter at its end so lettersOf
    // and the edited lookup still work.
    QList<Note> after = lettered(change.after);
    for (Note &note : after) {
        if (change.edited.contains(note.transcriptRaw.back()))
            note.transcriptClean += QStringLiteral(" edited");
    }
    model.setNotes(after);

    EXPECT_EQ(lettersOf(model).size(), change.after.size());
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.noteAt(row).transcriptClean, after.at(row).transcriptClean) << row;
    EXPECT_EQ(resets.count(), change.reset ? 1 : 0);
    EXPECT_EQ(inserted.count(), change.insertedRuns);
    EXPECT_EQ(removed.count(), change.removedRuns);
    if (!change.reset) {
        // One dataChanged per edited row: "combinationAndEdits" edits a, c and f and expects
        // three.
        EXPECT_EQ(changed.count(), change.edited.size());
        QString addedLetters;
        // Added letters are collected in the after list's order, so the insert signals must arrive
        // top to bottom for seenInserted to match.
        for (const QChar letter : change.after) {
            if (!change.before.contains(letter))
                addedLetters += letter;
        }
        EXPECT_EQ(seenInserted, addedLetters);
    }
}

// 150 distinct characters starting at '0', each becoming its own note.
QString scattered()
{
    QString letters;
    for (char16_t letter = u'0'; letter < u'0' + 150; ++letter)
        letters += QChar(letter);
    return letters;
}

// Keeps indexes 0, 2, 4 and so on: 150 letters become 75, leaving 75 separate removed runs.
QString everyOther(const QString &letters)
{
    QString kept;
    for (qsizetype i = 0; i < letters.size(); i += 2)
        kept += letters.at(i);
    return kept;
}

// In "combination", abcdef to nacef removes b and d as two runs and inserts n as one. "aNoteMoved"
// keeps every note but changes their order, so a reset is expected. "scatteredChanges" keeps the
// order, yet its 75 removed runs are expected to end in a reset too.
INSTANTIATE_TEST_SUITE_P(
    Lists, NotesListModelChange,
    ::testing::Values(ListChange{"newNoteAtTheTop", u"bcde"_qs, u"abcde"_qs, {}, 1, 0, false},
                      ListChange{"deletedInTheMiddle", u"abcde"_qs, u"abde"_qs, {}, 0, 1, false},
                      ListChange{"runDeletedAtTheEnd", u"abcde"_qs, u"ab"_qs, {}, 0, 1, false},
                      ListChange{"combination", u"abcdef"_qs, u"nacef"_qs, {}, 1, 2, false},
                      ListChange{"newAndEdited", u"bcd"_qs, u"abcd"_qs, u"c"_qs, 1, 0, false},
                      ListChange{"combinationAndEdits", u"abcdef"_qs, u"nacef"_qs, u"acf"_qs, 1, 2, false},
                      ListChange{"sameNotesOneEdited", u"abcd"_qs, u"abcd"_qs, u"b"_qs, 0, 0, false},
                      ListChange{"firstNotes", {}, u"abc"_qs, {}, 0, 0, true},
                      ListChange{"aNoteMoved", u"abcd"_qs, u"bacd"_qs, {}, 0, 0, true},
                      ListChange{"anotherList", u"abc"_qs, u"xyz"_qs, {}, 0, 0, true},
                      ListChange{"scatteredChanges", scattered(), everyOther(scattered()), {}, 0, 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
