#include "storage/NoteStore.h"

#include "model/AppPaths.h"
#include "storage/Database.h"
#include "storage/DatabaseError.h"
#include "storage/Migrations.h"
#include "storage/NoteRow.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

std::shared_ptr<Database> NoteStore::openNoteDatabase()
{
    std::shared_ptr<Database> database = Database::open(AppPaths::databaseFile());
    database->startQuickCheck();
    return database;
}

void NoteStore::registerMigrations(SQLite::Database &db)
{
    Migrations::migrate(db);
}

namespace {

// Whether the path names a file directly inside the recordings or screenshots folder, after
// following "..", and links among the folders above it (the file's own name is not followed:
// removing a link removes only the link).
bool isOwnNoteFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    for (const QString &own : {AppPaths::audioDirectory(), AppPaths::screenshotsDirectory()}) {
        const QString ownFolder = QFileInfo(own).canonicalFilePath();
        if (!ownFolder.isEmpty() && folder == ownFolder)
            return true;
    }
    return false;
}

// A row's paths come from a file that anything could have edited: only the application's own
// recordings and screenshots are ever removed.
void removeOwnFile(const QString &path)
{
    if (isOwnNoteFile(path))
        QFile::remove(path);
}

} // namespace

NoteStore::NoteStore(std::shared_ptr<Database> database, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_workerPartWriters(std::make_shared<QHash<QUuid, NotePartWriters>>())
{
}

namespace {

// Puts the note where a read would: replacing its earlier form, among the newest first.
void placeNote(QList<Note> &notes, const Note &note)
{
    notes.removeIf([&note](const Note &other) { return other.id == note.id; });
    const auto at = std::find_if(notes.cbegin(), notes.cend(),
                                 [&note](const Note &other) { return other.createdAt <= note.createdAt; });
    notes.insert(at - notes.cbegin(), note);
}

// A note read again as it was is taken from the list before, sharing its texts: after a save,
// whoever compares the new list with the old one (the notes list, the text index) finds the
// unchanged notes equal at once instead of comparing every transcript.
void shareUnchanged(QList<Note> &notes, const QList<Note> &previous)
{
    QHash<QUuid, qsizetype> rows;
    rows.reserve(previous.size());
    for (qsizetype row = 0; row < previous.size(); ++row)
        rows.insert(previous.at(row).id, row);
    for (Note &note : notes) {
        const auto found = rows.constFind(note.id);
        if (found != rows.cend() && previous.at(*found) == note)
            note = previous.at(*found);
    }
}

} // namespace

QCoro::Task<> NoteStore::saveNote(Note note)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    // A note written whole is nobody's edit any more.
    auto writing = database->write([note, writers = m_workerPartWriters](SQLite::Database &db) {
        NoteRow::save(db, note);
        writers->remove(note.id);
    });
    co_await writing;
    if (self) {
        auto rereading = self->rereadAfterWrite([note](QList<Note> &notes) { placeNote(notes, note); });
        co_await rereading;
    }
}

QCoro::Task<> NoteStore::updateNote(Note note)
{
    auto saving = saveNote(std::move(note));
    co_await saving;
}

QCoro::Task<> NoteStore::deleteNote(QUuid id, bool deleteAudio)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto fetching = database->read([id](SQLite::Database &db) { return NoteRow::fetch(db, id); });
    const std::optional<Note> stored = co_await fetching;
    auto removing = database->write([id, writers = m_workerPartWriters](SQLite::Database &db) {
        NoteRow::remove(db, id);
        writers->remove(id);
    });
    co_await removing;

    if (stored) {
        for (const QString &path : stored->screenshotPaths())
            removeOwnFile(path);
        if (deleteAudio) {
            if (stored->audioURL && stored->audioURL->isLocalFile())
                removeOwnFile(stored->audioURL->toLocalFile());
            for (const NoteSourceRecording &source : stored->sourceRecordings) {
                if (source.audioURL.isLocalFile())
                    removeOwnFile(source.audioURL.toLocalFile());
            }
        }
    }
    if (self) {
        auto rereading = self->rereadAfterWrite(
            [id](QList<Note> &notes) { notes.removeIf([id](const Note &note) { return note.id == id; }); });
        co_await rereading;
    }
}

QCoro::Task<> NoteStore::saveCombinedNote(Note combined, QList<QUuid> sourceIDs)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto sourceScreenshots = std::make_shared<QStringList>();
    auto writing = database->write(
        [combined, sourceIDs, sourceScreenshots, writers = m_workerPartWriters](SQLite::Database &db) {
            NoteRow::save(db, combined);
            for (const QUuid &id : sourceIDs) {
                if (const std::optional<Note> source = NoteRow::fetch(db, id))
                    *sourceScreenshots += source->screenshotPaths();
                NoteRow::remove(db, id);
            }
            for (const QUuid &id : sourceIDs)
                writers->remove(id);
        });
    // Handed over with the write, as a write of its own, so that the end of the program, which
    // finishes the writes but resumes no task, removes them too. Only files that no stored note
    // points at go: a write that failed left them to its sources.
    auto tidying = database->write([sourceScreenshots](SQLite::Database &db) {
        for (const QString &path : std::as_const(*sourceScreenshots)) {
            if (!NoteRow::pointsAt(db, QUuid(), QFileInfo(path).fileName()))
                removeOwnFile(path);
        }
    });
    // A refused combine still waits for its tidying, which then removes nothing: the combine
    // has ended only once no write of it is left running.
    std::exception_ptr refusal;
    try {
        co_await writing;
    } catch (...) {
        refusal = std::current_exception();
    }
    try {
        co_await tidying;
    } catch (const DatabaseError &) {
        // The combine is stored; a file left over costs only room.
    }
    if (refusal)
        std::rethrow_exception(refusal);
    if (self) {
        auto rereading = self->rereadAfterWrite([combined, sourceIDs](QList<Note> &notes) {
            notes.removeIf([&sourceIDs](const Note &note) { return sourceIDs.contains(note.id); });
            placeNote(notes, combined);
        });
        co_await rereading;
    }
}

QCoro::Task<bool> NoteStore::modifyNote(QUuid id, std::function<void(Note &)> change)
{
    NoteWrite write;
    write.change = [change = std::move(change)](Note &note, const NotePartWriters &) { change(note); };
    auto modifying = modifyNote(id, std::move(write));
    co_return co_await modifying;
}

QCoro::Task<bool> NoteStore::modifyNote(QUuid id, NoteWrite write)
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    const quint64 number = ++m_writesHanded;
    m_writesOnTheWay.append({number, id, write, 0, std::nullopt});
    if (write.shownAtOnce) {
        showWrites();
        sayWritesShown();
    }
    struct Written
    {
        Note note;
        NotePartWriters writers;
    };
    auto writing = database->write(
        [id, write, table = m_workerPartWriters](SQLite::Database &db) -> std::optional<Written> {
            std::optional<Note> stored = NoteRow::fetch(db, id);
            if (!stored)
                return std::nullopt;
            const Note before = *stored;
            const NotePartWriters writers = table->value(id, NotePartWriters{});
            write.change(*stored, writers);
            stored->id = id;
            NoteRow::save(db, *stored);
            Written written{*stored, noteparts::written(writers, before, *stored, write.sets, write.writer)};
            table->insert(id, written.writers);
            return written;
        });
    std::optional<Written> written;
    try {
        written = co_await writing;
    } catch (...) {
        if (self)
            self->dropWrite(number);
        throw;
    }
    if (!self)
        co_return written.has_value();
    if (!written) {
        self->dropWrite(number);
        co_return false;
    }
    for (WriteOnTheWay &onTheWay : self->m_writesOnTheWay) {
        if (onTheWay.number == number) {
            // The next read asked for is the first that holds it.
            onTheWay.readFrom = self->m_listReadsAsked + 1;
            onTheWay.writers = written->writers;
        }
    }
    auto rereading =
        self->rereadAfterWrite([note = written->note](QList<Note> &notes) { placeNote(notes, note); });
    co_await rereading;
    if (self)
        self->dropWrite(number);
    co_return true;
}

quint64 NoteStore::newWriter()
{
    static std::atomic<quint64> writers{0};
    return ++writers;
}

NoteStore::NoteWrite NoteStore::putBack(quint64 writer, Note original, bool shownAtOnce)
{
    NoteWrite write;
    write.change = [writer, original = std::move(original)](Note &note, const NotePartWriters &writers) {
        if (writer == 0)
            return;
        for (const NotePart part : noteparts::all) {
            if (writers.at(noteparts::index(part)) == writer)
                noteparts::copy(note, original, part);
        }
    };
    write.shownAtOnce = shownAtOnce;
    return write;
}

bool NoteStore::hasWritesOnTheWay(const QUuid &id) const
{
    return std::any_of(
        m_writesOnTheWay.cbegin(), m_writesOnTheWay.cend(),
        [&id](const WriteOnTheWay &onTheWay) { return onTheWay.id == id && onTheWay.write.shownAtOnce; });
}

// Each shown write lands on the note as the ones before it left it, as it will in the file; one
// the last read holds already does again what it did.
void NoteStore::showWrites()
{
    QList<Note> shown = m_read;
    QHash<QUuid, NotePartWriters> writers;
    for (const WriteOnTheWay &onTheWay : std::as_const(m_writesOnTheWay)) {
        if (!onTheWay.write.shownAtOnce)
            continue;
        const auto at = std::find_if(shown.cbegin(), shown.cend(),
                                     [&onTheWay](const Note &note) { return note.id == onTheWay.id; });
        if (at == shown.cend())
            continue;
        Note &note = shown[at - shown.cbegin()];
        const auto known = writers.constFind(onTheWay.id);
        const NotePartWriters before =
            known != writers.cend() ? *known : m_partWriters.value(onTheWay.id, NotePartWriters{});
        const Note was = note;
        onTheWay.write.change(note, before);
        note.id = onTheWay.id;
        writers.insert(onTheWay.id,
                       noteparts::written(before, was, note, onTheWay.write.sets, onTheWay.write.writer));
    }
    m_notes = std::move(shown);
}

void NoteStore::dropReadWrites(std::optional<quint64> ticket)
{
    m_writesOnTheWay.removeIf([this, ticket](const WriteOnTheWay &onTheWay) {
        const bool read = onTheWay.readFrom != 0 && (!ticket || onTheWay.readFrom <= *ticket);
        if (read && onTheWay.writers)
            m_partWriters.insert(onTheWay.id, *onTheWay.writers);
        return read;
    });
}

void NoteStore::dropWrite(quint64 number)
{
    const auto at =
        std::find_if(m_writesOnTheWay.cbegin(), m_writesOnTheWay.cend(),
                     [number](const WriteOnTheWay &onTheWay) { return onTheWay.number == number; });
    if (at == m_writesOnTheWay.cend())
        return;
    const QUuid id = at->id;
    const bool shown = at->write.shownAtOnce;
    if (at->writers)
        m_partWriters.insert(id, *at->writers);
    m_writesOnTheWay.erase(at);
    // A shown write that failed is taken back out of the list; the writes shown after another
    // one land on what it left.
    if (shown || hasWritesOnTheWay(id)) {
        showWrites();
        sayWritesShown();
    }
}

// A turn later, once: the write is handed over in the middle of what its caller does (a pane
// leaving the note, or being destroyed), which the views following the list must not re-enter.
void NoteStore::sayWritesShown()
{
    if (std::exchange(m_writesShownToSay, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_writesShownToSay = false;
            Q_EMIT notesChanged();
        },
        Qt::QueuedConnection);
}

QCoro::Task<int> NoteStore::removeFilesNoNotePointsTo(std::function<QList<NoteFile>()> list)
{
    auto removing = m_database->read([list = std::move(list)](SQLite::Database &db) {
        int removed = 0;
        for (const NoteFile &file : list()) {
            if (!NoteRow::pointsAt(db, file.noteID, QFileInfo(file.path).fileName()) &&
                isOwnNoteFile(file.path) && QFile::remove(file.path))
                ++removed;
        }
        return removed;
    });
    co_return co_await removing;
}

QCoro::Task<QList<Note>> NoteStore::storedNotes(QList<QUuid> ids)
{
    auto database = m_database;
    auto reading = database->read([ids = std::move(ids)](SQLite::Database &db) {
        QList<Note> notes;
        for (const QUuid &id : ids) {
            if (std::optional<Note> stored = NoteRow::fetch(db, id))
                notes.append(std::move(*stored));
        }
        return notes;
    });
    co_return co_await reading;
}

QCoro::Task<> NoteStore::reloadNotes()
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    const QString path = database->path();
    struct Read
    {
        QList<Note> notes;
        int unreadable = 0;
    };
    const quint64 ticket = ++m_listReadsAsked;
    auto reading = database->read([previous = m_notes](SQLite::Database &db) {
        Read read;
        read.notes = NoteRow::fetchAll(db, &read.unreadable);
        shareUnchanged(read.notes, previous);
        return read;
    });
    std::optional<Read> read;
    try {
        read.emplace(co_await reading);
    } catch (const DatabaseError &error) {
        if (self) {
            self->m_readFinished = true;
            self->m_readFailed = true;
            self->setLoadProblem(
                QStringLiteral("The notes in \"%1\" could not be loaded: %2").arg(path, error.message()));
        }
        throw;
    }
    if (!self || ticket < self->m_listReadShown)
        co_return;
    self->m_listReadShown = ticket;
    self->m_readFinished = true;
    self->m_readFailed = false;
    self->m_loaded = true;
    self->m_unreadable = read->unreadable;
    self->m_read = std::move(read->notes);
    self->dropReadWrites(ticket);
    self->showWrites();
    if (read->unreadable > 0) {
        const int count = read->unreadable;
        self->setLoadProblem(
            QStringLiteral("%1 in \"%2\" could not be read and %3 not shown. The file keeps %4 as %5 "
                           "found; every other note is shown.")
                .arg(count == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(count), path,
                     count == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                     count == 1 ? QStringLiteral("it") : QStringLiteral("them"),
                     count == 1 ? QStringLiteral("it was") : QStringLiteral("they were")));
    } else {
        self->setLoadProblem(QString());
    }
    Q_EMIT self->notesChanged();
}

QCoro::Task<> NoteStore::rereadAfterWrite(std::function<void(QList<Note> &)> patch)
{
    QPointer<NoteStore> self(this);
    try {
        auto reloading = reloadNotes();
        co_await reloading;
    } catch (const DatabaseError &) {
        // The write is in the file: what was written is shown although the file could not
        // be read back; loadProblem says why.
        if (!self)
            co_return;
        patch(self->m_read);
        self->showWrites();
        Q_EMIT self->notesChanged();
    }
}

void NoteStore::setLoadProblem(const QString &problem)
{
    if (m_loadProblem == problem)
        return;
    m_loadProblem = problem;
    Q_EMIT loadProblemChanged();
}

QCoro::Task<std::optional<QString>> NoteStore::damageWarning()
{
    QPointer<NoteStore> self(this);
    auto database = m_database;
    auto checking = database->quickCheckVerdict();
    const std::optional<QString> verdict = co_await checking;
    if (!verdict || !self)
        co_return verdict;
    if (!self->m_readFinished) {
        try {
            auto reloading = self->reloadNotes();
            co_await reloading;
        } catch (const DatabaseError &) {
            // Said below.
        }
        if (!self)
            co_return verdict;
    }
    QString readable;
    if (self->m_readFailed)
        readable = QStringLiteral("Your notes could not be loaded from it.");
    else if (self->m_unreadable > 0)
        readable = QStringLiteral("%1 of your notes could not be read; every other note can still be read.")
                       .arg(self->m_unreadable);
    else
        readable = QStringLiteral("Your notes can still be read.");
    co_return *verdict + QLatin1Char(' ') + readable;
}
