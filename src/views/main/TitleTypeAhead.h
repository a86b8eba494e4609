#pragma once

#include "views/main/TitleIndex.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class NotesListModel;

// Typing the start of a title into the notes list finds that note as Qt's type-ahead does:
// the text typed within the keyboard input interval is searched from the current row on,
// wrapping round; a first letter, and a letter typed again and again, search from the row after
// the current one.
// What it costs is bounded by what the typing can match, not by the length of the list: the
// titles are searched in a TitleIndex, made on a worker after each new list when first typed
// into; a typed start that matches no title is not searched again as it grows; and the keys
// that queued up behind one search (a key held down) are searched at once, the note they
// reach opened once.
class TitleTypeAhead : public QObject
{
    Q_OBJECT

public:
    // `currentRow` tells the row the list stands at, -1 for none.
    TitleTypeAhead(const NotesListModel &rows, std::function<int()> currentRow, QObject *parent = nullptr);
    ~TitleTypeAhead() override;

    // One key's text, as QAbstractItemView::keyboardSearch is given it; an empty text starts
    // the typing anew.
    void type(const QString &text);
    // Whether typed keys wait to be searched.
    bool isSearching() const { return !m_keys.isEmpty(); }

Q_SIGNALS:
    // The typing reached this row, another than the current one.
    void rowFound(int row);

private:
    struct Key
    {
        QString text;
        bool startsAnew = false;
    };

    void searchSoon();
    void searchTyped();
    // The titles changed: the index is made again when next needed.
    void forgetTitles();
    void prepareTitles();
    // The row one key leads to from `current`, or `current` when it leads nowhere.
    int rowAfter(const Key &key, int current);

    const NotesListModel &m_rows;
    std::function<int()> m_currentRow;
    QList<Key> m_keys;
    bool m_searchQueued = false;
    QElapsedTimer m_sinceLastKey;
    // What is typed so far, and whether it starts no title, so neither does anything longer.
    QString m_typed;
    bool m_typedMatchesNothing = false;
    // Shared with the worker that made it, so that handing it over copies no title.
    std::shared_ptr<const TitleIndex> m_titles;
    // Counts the lists; an index made for an earlier one is dropped.
    quint64 m_generation = 0;
    bool m_preparing = false;
};
