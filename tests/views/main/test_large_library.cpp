#include "ViewsFixture.h"

#include "views/main/MainWindowView.h"
#include "views/main/NoteTextIndex.h"

#include <QLineEdit>
#include <QSignalSpy>

namespace {

class LargeLibrary : public ViewsFixture
{
protected:
    void fillLibrary(int count)
    {
        writeNotes(count);
        runTask(store().reloadNotes());
    }
};

} // namespace

// Past a few thousand notes the search runs on a thread of its own, from the first keystroke
// while the texts are still being worked out; its answer is the one the main thread would give.
TEST_F(LargeLibrary, SearchAnswersOffTheMainThreadAsItWouldOnIt)
{
    constexpr int count = 5000;
    fillLibrary(count);
    MainWindowView view(*app, *profile, clock);
    ASSERT_TRUE(view.textIndex().isPreparing());
    view.searchField()->setText(QStringLiteral("HERON"));
    EXPECT_TRUE(view.isSearching());
    ASSERT_TRUE(waitUntil([&] { return !view.isSearching(); }, 20000));
    EXPECT_EQ(view.filteredNotes().size(), count / 97);
    for (const Note &note : view.filteredNotes())
        EXPECT_TRUE(note.transcriptClean.contains(QLatin1String("Heron")));

    // A later keystroke wins over one still running.
    view.searchField()->setText(QStringLiteral("heron 9"));
    view.searchField()->setText(QStringLiteral("heron 97"));
    ASSERT_TRUE(waitUntil([&] { return !view.isSearching(); }, 20000));
    int expected = 0;
    for (int i = 97; i <= count; i += 97)
        expected += QString::number(i).startsWith(QLatin1String("97")) ? 1 : 0;
    EXPECT_EQ(view.filteredNotes().size(), expected);
    for (const Note &note : view.filteredNotes())
        EXPECT_TRUE(note.transcriptClean.contains(QLatin1String("Heron 97")));
}

// A library of a few notes of which one is megabytes long is searched off the main thread
// too: one pass over that note's words would hold up every keystroke.
TEST_F(LargeLibrary, ALongNoteIsSearchedOffTheMainThread)
{
    saveText(QStringLiteral("Call the printer about the proofs. ").repeated(150 * 1000));
    saveText(QStringLiteral("An ordinary note about the budget."));
    MainWindowView view(*app, *profile, clock);
    view.searchField()->setText(QStringLiteral("printer"));
    EXPECT_TRUE(view.isSearching());
    ASSERT_TRUE(waitUntil([&] { return !view.isSearching(); }, 20000));
    ASSERT_EQ(view.filteredNotes().size(), 1);
    EXPECT_TRUE(view.filteredNotes().first().transcriptClean.startsWith(QLatin1String("Call the printer")));
}

// A list handed to the index while another is being worked out waits for it; when both are
// done every note of the later list has its own texts, and its word count is known without a
// look-up per note. A list that differs from it, even in one note, is not taken for it.
TEST(NoteTextIndexPreparation, TheLatestListIsWorkedOutAndCounted)
{
    const auto note = [](const QString &text) {
        Note result;
        result.id = QUuid::createUuid();
        result.transcriptRaw = text;
        result.transcriptClean = text;
        return result;
    };
    const QList<Note> first = {note(QStringLiteral("alpha beta")), note(QStringLiteral("gamma"))};
    QList<Note> latest = first;
    latest[0].transcriptClean = QStringLiteral("delta  epsilon [BLANK_AUDIO] zeta");
    latest.append(note(QStringLiteral("eta")));

    NoteTextIndex index;
    QSignalSpy prepared(&index, &NoteTextIndex::prepared);
    index.prepare(first);
    ASSERT_TRUE(index.isPreparing());
    index.prepare(latest);
    // Asked for meanwhile, a note is worked out at once.
    EXPECT_EQ(index.texts(latest[2]).preview, QStringLiteral("eta"));
    ASSERT_TRUE(waitUntil([&] { return !index.isPreparing(); }, 20000));
    EXPECT_EQ(prepared.count(), 1);

    for (const Note &each : latest)
        EXPECT_TRUE(index.cached(each)) << qPrintable(each.transcriptClean);
    EXPECT_EQ(index.cached(latest[0])->preview, QStringLiteral("delta epsilon zeta"));
    EXPECT_EQ(index.wordCount(latest), 5);

    QList<Note> changed = latest;
    changed[1].transcriptClean = QStringLiteral("gamma again");
    EXPECT_FALSE(index.wordCount(changed)) << "a note of the list is not worked out yet";
    const QList<Note> shorter = latest.mid(0, 2);
    EXPECT_EQ(index.wordCount(shorter), 4);
}
