#include "OneTyping.h"
#include "WaitUntil.h"

#include "views/main/NotesListModel.h"
#include "views/main/NotesListView.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QList<Note> notesTitled(const QStringList &titles)
{
    QList<Note> notes;
    for (const QString &title : titles) {
        Note note;
        note.id = QUuid::createUuid();
        if (!title.isEmpty())
            note.title = title;
        notes.append(note);
    }
    return notes;
}

// One key that types `text` (QTest's key clicks know only ASCII).
void typeKey(QWidget &widget, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// The keys that type a text: one per character, a pair of surrogates being one.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    for (const char32_t character : text.toUcs4())
        keys.append(QString::fromUcs4(&character, 1));
    return keys;
}

// The notes list as the notes column drives it: a row a key reaches opens, and the open note's
// row is the current one. Never shown, so nothing but the typing reads the rows.
struct TypedList
{
    NotesListModel model;
    NotesListView view;

    explicit TypedList(const QList<Note> &notes, int openRow)
    {
        model.setNotes(notes);
        model.setSelectedNoteID(notes.at(openRow).id);
        view.setModel(&model);
        QObject::connect(&view, &NotesListView::rowChosen, &view, [this](const QModelIndex &index) {
            model.setSelectedNoteID(model.noteAt(index.row()).id);
        });
    }

    bool waitForSearch()
    {
        return waitUntil([this] { return !view.isSearchingTitles(); }, 30000);
    }
};

// Typing into the list opens what Qt's own type-ahead opens: a first letter, and a letter typed
// again and again, search from the row after the open one, the rest from the open row, round
// past the end, without case; a start that matches nothing leaves
// the open note, and so does anything typed after it. Every typing from every open row, key by
// key and as a burst of keys that queued up, against a QListView over the same titles.
TEST(TitleTypeAhead, OpensWhatQtsTypeAheadOpens)
{
    const QStringList titles = {u"apple"_s,    u"Apricot"_s, QString(),  u"APPLE pie"_s, u"banana"_s,
                                u"Éclair"_s,   u"éclair"_s,  u"a"_s,     u"aa"_s,        u"zebra"_s,
                                u"Title 15"_s, u"title 5"_s, u"Ärger"_s, u"apple"_s,     u"𝒜 script"_s};
    const QStringList typings = {u"a"_s,       u"ap"_s,        u"apr"_s, u"aa"_s, u"aaa"_s, u"aaaa"_s,
                                 u"b"_s,       u"x"_s,         u"xa"_s,  u"é"_s,  u"ÉC"_s,  u"ti"_s,
                                 u"title 1"_s, u"t 1"_s,       u" "_s,   u"A"_s,  u"PP"_s,  u"äR"_s,
                                 u"zz"_s,      u"apple pie"_s, u"aab"_s, u"𝒜"_s};
    const OneTyping oneTyping;
    const QList<Note> notes = notesTitled(titles);
    QStringListModel reference(titles);
    for (const bool burst : {false, true}) {
        for (const QString &typed : typings) {
            for (int open = 0; open < titles.size(); ++open) {
                SCOPED_TRACE((burst ? "a burst of " : "key by key ") + typed.toStdString() + " from row " +
                             std::to_string(open));
                QListView qts;
                qts.setEditTriggers(QAbstractItemView::NoEditTriggers);
                qts.setModel(&reference);
                qts.setCurrentIndex(reference.index(open));
                TypedList ours(notes, open);
                for (const QString &key : keysOf(typed)) {
                    typeKey(qts, key);
                    typeKey(ours.view, key);
                    if (!burst) {
                        ASSERT_TRUE(ours.waitForSearch());
                        ASSERT_EQ(ours.view.currentIndex().row(), qts.currentIndex().row())
                            << "after " << key.toStdString();
                    }
                }
                ASSERT_TRUE(ours.waitForSearch());
                EXPECT_EQ(ours.view.currentIndex().row(), qts.currentIndex().row());
            }
        }
    }
}

// Counts the titles the view reads from the model.
class CountedRows : public NotesListModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++titleReads;
        return NotesListModel::data(index, role);
    }
    mutable qint64 titleReads = 0;
};

// Rows of one height that read nothing of their notes, so that only the typing reads them.
class BlankRows : public QAbstractItemDelegate
{
public:
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 40}; }
};

// Typing costs the main thread what it can match, not the length of the list: over a hundred
// thousand notes, letters that start no title and letters that do read no row's title from the
// model (each letter used to read every row's).
TEST(TitleTypeAhead, ReadsNoRowsTitleOnTheMainThread)
{
    constexpr int noteCount = 100000;
    QStringList titles;
    titles.reserve(noteCount);
    for (int note = 0; note < noteCount; ++note)
        titles.append(note % 5 == 0 ? u"Planning notes %1"_s.arg(note) : QString());
    const QList<Note> notes = notesTitled(titles);
    const OneTyping oneTyping;
    for (const QString &typed : {u"zqxjkvwzqxjkvw"_s, u"pppppppppp"_s, u"planning notes 99"_s}) {
        SCOPED_TRACE(typed.toStdString());
        CountedRows model;
        model.setNotes(notes);
        model.setSelectedNoteID(notes.at(noteCount / 2).id);
        NotesListView view;
        BlankRows blank;
        view.setItemDelegate(&blank);
        view.setModel(&model);
        QObject::connect(&view, &NotesListView::rowChosen, &view, [&model](const QModelIndex &index) {
            model.setSelectedNoteID(model.noteAt(index.row()).id);
        });
        for (const QChar key : typed) {
            QTest::keyClicks(&view, QString(key));
            ASSERT_TRUE(waitUntil([&view] { return !view.isSearchingTitles(); }, 30000));
        }
        EXPECT_EQ(model.titleReads, 0);
    }
}

} // namespace
