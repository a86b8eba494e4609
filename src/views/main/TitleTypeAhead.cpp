#include "views/main/TitleTypeAhead.h"

#include "views/main/NotesListModel.h"

#include <QApplication>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QTimer>

namespace {

// Sorting the titles of a hundred thousand notes takes the main thread tens of milliseconds.
QThreadPool &titlePool()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// Freeing the titles of a long list takes the main thread a millisecond or two.
void freeOnWorker(std::shared_ptr<const TitleIndex> &&titles)
{
    if (titles)
        titlePool().start([titles = std::move(titles)] {});
}

} // namespace

TitleTypeAhead::TitleTypeAhead(const NotesListModel &rows, std::function<int()> currentRow, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_currentRow(std::move(currentRow))
{
    connect(&rows, &QAbstractItemModel::modelReset, this, &TitleTypeAhead::forgetTitles);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &TitleTypeAhead::forgetTitles);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, &TitleTypeAhead::forgetTitles);
    connect(&rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // The open row and the ticks leave the titles as they were.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    forgetTitles();
            });
}

TitleTypeAhead::~TitleTypeAhead() = default;

void TitleTypeAhead::type(const QString &text)
{
    if (m_rows.rowCount() == 0)
        return;
    const bool typedBefore = m_sinceLastKey.isValid();
    const qint64 sinceLastKey = typedBefore ? m_sinceLastKey.restart() : 0;
    if (!typedBefore)
        m_sinceLastKey.start();
    const bool startsAnew =
        text.isEmpty() || !typedBefore || sinceLastKey > QApplication::keyboardInputInterval();
    m_keys.append({text, startsAnew});
    searchSoon();
}

// Keys that came in together (a key held down, a burst on a busy machine) are searched in one
// go once the event loop has taken them all.
void TitleTypeAhead::searchSoon()
{
    if (m_searchQueued)
        return;
    m_searchQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_searchQueued = false;
        searchTyped();
    });
}

void TitleTypeAhead::searchTyped()
{
    if (m_keys.isEmpty())
        return;
    if (!m_titles) {
        prepareTitles();
        return;
    }
    const int before = m_currentRow();
    int current = before;
    for (const Key &key : std::as_const(m_keys))
        current = rowAfter(key, current);
    m_keys.clear();
    if (current >= 0 && current != before)
        Q_EMIT rowFound(current);
}

int TitleTypeAhead::rowAfter(const Key &key, int current)
{
    const int count = m_titles->rowCount();
    if (count == 0)
        return current;
    if (current >= count)
        current = -1;
    // As QAbstractItemView::keyboardSearch: typing anew starts at the row after the current
    // one, and so does a letter typed again and again; the rest searches on from the current
    // row.
    bool skipCurrent = false;
    if (key.startsAnew) {
        m_typed = key.text;
        m_typedMatchesNothing = false;
        skipCurrent = current >= 0;
    } else {
        m_typed += key.text;
    }
    const bool sameLetter = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    if (sameLetter)
        skipCurrent = true;
    // What starts with a text that starts no title starts none either.
    if (m_typedMatchesNothing || m_typed.isEmpty())
        return current;
    int from = current >= 0 ? current : 0;
    if (skipCurrent)
        from = from < count - 1 ? from + 1 : 0;
    const int found = m_titles->firstFrom(from, m_typed);
    if (found < 0) {
        m_typedMatchesNothing = true;
        return current;
    }
    return found;
}

void TitleTypeAhead::forgetTitles()
{
    freeOnWorker(std::move(m_titles));
    m_titles.reset();
    m_typedMatchesNothing = false;
    ++m_generation;
}

void TitleTypeAhead::prepareTitles()
{
    if (m_preparing)
        return;
    m_preparing = true;
    const quint64 generation = m_generation;
    using Titles = std::shared_ptr<const TitleIndex>;
    auto *watcher = new QFutureWatcher<Titles>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        m_preparing = false;
        Titles titles = watcher->future().takeResult();
        if (generation == m_generation)
            m_titles = std::move(titles);
        else
            freeOnWorker(std::move(titles));
        // Made for a list that has changed since: made again for the list there is now.
        searchTyped();
    });
    watcher->setFuture(QtConcurrent::run(&titlePool(), [notes = m_rows.notes()]() -> Titles {
        return std::make_shared<const TitleIndex>(TitleIndex::of(notes));
    }));
}
