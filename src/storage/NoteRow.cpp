#include "storage/NoteRow.h"

#include "model/StoredForms.h"
#include "storage/CompactListReader.h"
#include "storage/DatabaseError.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <variant>

namespace {

using ColumnValue =
    std::variant<std::monostate, qint64, double, QByteArray /* text */, std::optional<QByteArray> /* blob */>;

struct EncodedColumn
{
    const char *name;
    ColumnValue value;
};

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

ColumnValue optionalText(const std::optional<QString> &text)
{
    return text ? ColumnValue(utf8(*text)) : ColumnValue();
}

ColumnValue optionalUuid(const std::optional<QUuid> &uuid)
{
    return uuid ? ColumnValue(utf8(StoredForms::uuidText(*uuid))) : ColumnValue();
}

std::vector<EncodedColumn> encode(const Note &note)
{
    QJsonArray paths;
    for (const QString &path : note.screenshotPaths())
        paths.append(path);
    return {
        {"id", utf8(StoredForms::uuidText(note.id))},
        {"createdAt", StoredForms::unixSeconds(note.createdAt)},
        {"durationSeconds", note.durationSeconds},
        {"audioURL", note.audioURL ? ColumnValue(utf8(StoredForms::urlText(*note.audioURL))) : ColumnValue()},
        {"title", optionalText(note.title)},
        {"transcriptRaw", utf8(note.transcriptRaw)},
        {"transcriptClean", utf8(note.transcriptClean)},
        {"formattedTranscriptData",
         note.formattedTranscriptData ? ColumnValue(note.formattedTranscriptData) : ColumnValue()},
        {"category", utf8(rawValue(note.category))},
        {"categoryConfidence", double(note.categoryConfidence)},
        {"categorySource", utf8(rawValue(note.categorySource))},
        {"customCategoryId", optionalUuid(note.customCategoryId)},
        {"captureContext",
         note.captureContext ? ColumnValue(utf8(rawValue(*note.captureContext))) : ColumnValue()},
        {"screenshotPaths", StoredForms::compactJson(paths)},
        {"screenshotMetadata", StoredForms::compactJson(NoteScreenshot::listToJson(note.screenshots))},
        {"sourceRecordings",
         StoredForms::compactJson(NoteSourceRecording::listToJson(note.sourceRecordings))},
        {"syncedAt", note.syncedAt ? ColumnValue(StoredForms::unixSeconds(*note.syncedAt)) : ColumnValue()},
        {"userId", optionalUuid(note.userId)},
        {"templateId", optionalUuid(note.templateId)},
    };
}

void bind(SQLite::Statement &statement, int index, const ColumnValue &value)
{
    if (const auto *integer = std::get_if<qint64>(&value))
        statement.bind(index, int64_t(*integer));
    else if (const auto *real = std::get_if<double>(&value))
        statement.bind(index, *real);
    else if (const auto *text = std::get_if<QByteArray>(&value))
        statement.bind(index, text->toStdString());
    else if (const auto *blob = std::get_if<std::optional<QByteArray>>(&value); blob && *blob)
        statement.bind(index, (*blob)->constData(), int((*blob)->size()));
    else
        statement.bind(index);
}

// Column positions of a "SELECT *" on note, found by name once per query.
struct Columns
{
    int id = -1, createdAt = -1, durationSeconds = -1, audioURL = -1, title = -1, transcriptRaw = -1,
        transcriptClean = -1, formattedTranscriptData = -1, category = -1, categoryConfidence = -1,
        categorySource = -1, customCategoryId = -1, captureContext = -1, screenshotPath = -1,
        screenshotPaths = -1, screenshotMetadata = -1, sourceRecordings = -1, syncedAt = -1, userId = -1,
        templateId = -1;

    explicit Columns(sqlite3_stmt *statement)
    {
        const std::pair<const char *, int *> wanted[] = {
            {"id", &id},
            {"createdAt", &createdAt},
            {"durationSeconds", &durationSeconds},
            {"audioURL", &audioURL},
            {"title", &title},
            {"transcriptRaw", &transcriptRaw},
            {"transcriptClean", &transcriptClean},
            {"formattedTranscriptData", &formattedTranscriptData},
            {"category", &category},
            {"categoryConfidence", &categoryConfidence},
            {"categorySource", &categorySource},
            {"customCategoryId", &customCategoryId},
            {"captureContext", &captureContext},
            {"screenshotPath", &screenshotPath},
            {"screenshotPaths", &screenshotPaths},
            {"screenshotMetadata", &screenshotMetadata},
            {"sourceRecordings", &sourceRecordings},
            {"syncedAt", &syncedAt},
            {"userId", &userId},
            {"templateId", &templateId},
        };
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            const char *name = sqlite3_column_name(statement, i);
            for (const auto &[wantedName, index] : wanted) {
                if (qstrcmp(name, wantedName) == 0)
                    *index = i;
            }
        }
    }
};

// Notes decoded by an earlier full read, by their row's id and a 64-bit hash of the whole
// row. Every save is followed by a read of the whole table and nearly every row comes back
// unchanged: reusing its note spares decoding and allocating all of its text again. Ids are
// unique, so a wrong hit needs a changed row whose hash collides with its old one. A hit
// gives exactly what a fresh decode would (rows with rebuilt legacy screenshots, whose ids
// are fresh on every read, are never kept). Each full read keeps only the rows it saw. One
// per database thread.
struct RowKey
{
    size_t row = 0;
    size_t id = 0;
    friend bool operator==(const RowKey &, const RowKey &) = default;
};

size_t qHash(const RowKey &key, size_t seed = 0) noexcept
{
    return key.row ^ seed;
}

QByteArrayView columnBytes(sqlite3_stmt *statement, int column)
{
    return QByteArrayView(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
}

RowKey rowKey(sqlite3_stmt *statement, int idColumn)
{
    RowKey key{0x9e3779b97f4a7c15ull, 0};
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        const int type = sqlite3_column_type(statement, column);
        QByteArrayView bytes;
        qint64 number = 0;
        double real = 0;
        switch (type) {
        case SQLITE_INTEGER:
            number = sqlite3_column_int64(statement, column);
            bytes = QByteArrayView(reinterpret_cast<const char *>(&number), sizeof number);
            break;
        case SQLITE_FLOAT:
            real = sqlite3_column_double(statement, column);
            bytes = QByteArrayView(reinterpret_cast<const char *>(&real), sizeof real);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            bytes = columnBytes(statement, column);
            break;
        default:
            break;
        }
        // Type and length go into the seed, so moving bytes between columns changes the hash.
        const size_t mark = size_t(type) * 0x100000001b3ull + size_t(bytes.size());
        key.row = qHash(bytes, key.row ^ mark);
    }
    if (idColumn >= 0)
        key.id = qHash(columnBytes(statement, idColumn), 0xc2b2ae3d27d4eb4full);
    return key;
}

class RowMemo
{
public:
    // The note of an unchanged row, marked as seen by the current read; null when unknown.
    const Note *find(const RowKey &key)
    {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->seen = m_generation;
        return &it->note;
    }
    void keep(const RowKey &key, const Note &note) { m_entries.insert(key, Entry{note, m_generation}); }
    void beginRead() { ++m_generation; }
    // Rows kept by the reads so far: the size the next read most likely has.
    qsizetype size() const { return m_entries.size(); }
    // Forgets the rows the read did not see: deleted or changed since.
    void endRead()
    {
        m_entries.removeIf([this](const auto &entry) { return entry.value().seen != m_generation; });
    }

private:
    struct Entry
    {
        Note note;
        quint64 seen = 0;
    };
    QHash<RowKey, Entry> m_entries;
    quint64 m_generation = 0;
};

RowMemo &rowMemo()
{
    thread_local RowMemo memo;
    return memo;
}

// The stored JSON with every escaped forward slash written plainly: the same document, but
// Qt's parser takes its fast path only for strings without escapes, and every URL in the
// list columns is written with escaped slashes. A backslash always starts an escape pair
// in valid JSON, so pairs are copied whole and "\\/" stays an escaped backslash.
QByteArray withPlainSlashes(const char *data, int size)
{
    const char *end = data + size;
    const char *backslash = static_cast<const char *>(memchr(data, '\\', size_t(size)));
    if (!backslash)
        return QByteArray::fromRawData(data, size);
    QByteArray plain;
    plain.reserve(size);
    const char *from = data;
    while (backslash) {
        plain.append(from, backslash - from);
        if (backslash + 1 < end && backslash[1] == '/') {
            plain.append('/');
        } else {
            plain.append(backslash, std::min<qsizetype>(2, end - backslash));
        }
        from = std::min(backslash + 2, end);
        backslash = static_cast<const char *>(memchr(from, '\\', size_t(end - from)));
    }
    plain.append(from, end - from);
    return plain;
}

// Reads one row of the current step. Text is decoded straight from SQLite's buffers, and
// JSON is parsed only in the list columns, since the whole table is read after every write.
class RowReader
{
public:
    RowReader(sqlite3_stmt *statement, const Columns &columns)
        : m_statement(statement)
        , m_columns(columns)
    {
    }

    Note decode(double *createdAtSeconds, bool *rebuiltScreenshots) const
    {
        Note note;
        const auto id = uuid(m_columns.id);
        if (!id)
            invalid(optionalText(m_columns.id).value_or(QString()), "id");
        note.id = *id;
        const auto fail = [&](const char *column) { invalid(*optionalText(m_columns.id), column); };

        if (!isNumber(m_columns.createdAt))
            fail("createdAt");
        *createdAtSeconds = sqlite3_column_double(m_statement, m_columns.createdAt);
        note.createdAt = StoredForms::fromUnixSeconds(*createdAtSeconds);
        if (!isNumber(m_columns.durationSeconds))
            fail("durationSeconds");
        note.durationSeconds = sqlite3_column_int64(m_statement, m_columns.durationSeconds);
        if (const auto url = optionalText(m_columns.audioURL))
            note.audioURL = StoredForms::parseUrl(*url);
        note.title = optionalText(m_columns.title);
        const auto raw = optionalText(m_columns.transcriptRaw);
        const auto clean = optionalText(m_columns.transcriptClean);
        if (!raw)
            fail("transcriptRaw");
        if (!clean)
            fail("transcriptClean");
        note.transcriptRaw = *raw;
        note.transcriptClean = *clean;
        note.formattedTranscriptData = blob(m_columns.formattedTranscriptData);
        const auto category = optionalText(m_columns.category);
        if (!category || isZeroFilled(*category))
            fail("category");
        note.category = fromRawValue<NoteCategory>(*category).value_or(NoteCategory::uncategorized);
        if (!isNumber(m_columns.categoryConfidence))
            fail("categoryConfidence");
        note.categoryConfidence = float(sqlite3_column_double(m_statement, m_columns.categoryConfidence));
        const auto source = optionalText(m_columns.categorySource);
        if (!source || isZeroFilled(*source))
            fail("categorySource");
        note.categorySource = fromRawValue<CategorySource>(*source).value_or(CategorySource::aiAuto);
        note.customCategoryId = uuid(m_columns.customCategoryId);
        if (const auto context = optionalText(m_columns.captureContext))
            note.captureContext = fromRawValue<CaptureContext>(*context);
        note.screenshots = screenshots(note.id, rebuiltScreenshots);
        if (auto compact = CompactListReader::sourceRecordings(text(m_columns.sourceRecordings)))
            note.sourceRecordings = std::move(*compact);
        else if (auto json = parsedJson(m_columns.sourceRecordings))
            note.sourceRecordings =
                NoteSourceRecording::listFromJson(*json).value_or(QList<NoteSourceRecording>());
        if (isNumber(m_columns.syncedAt))
            note.syncedAt =
                StoredForms::fromUnixSeconds(sqlite3_column_double(m_statement, m_columns.syncedAt));
        note.userId = uuid(m_columns.userId);
        note.templateId = uuid(m_columns.templateId);
        return note;
    }

private:
    [[noreturn]] static void invalid(const QString &id, const char *column)
    {
        throw DatabaseError(
            SQLITE_ERROR,
            QStringLiteral("Invalid note row \"%1\": column %2").arg(id, QLatin1StringView(column)));
    }

    // Where a row's page is gone (a file cut short), SQLite reads the missing bytes as zeros:
    // the row keeps its id, but every value stored after the cut is NUL bytes. Such a row is
    // only half there. The category columns tell: they follow both transcripts in the row and
    // never hold a NUL, while a transcript that is merely empty is a note like any other.
    static bool isZeroFilled(const QString &enumerationText) { return enumerationText.contains(QChar(0)); }

    bool isNull(int column) const
    {
        return column < 0 || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }

    bool isNumber(int column) const
    {
        if (column < 0)
            return false;
        const int type = sqlite3_column_type(m_statement, column);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    }

    std::optional<QString> optionalText(int column) const
    {
        if (column < 0 || sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }

    std::optional<QByteArray> blob(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        const void *data = sqlite3_column_blob(m_statement, column);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(m_statement, column));
    }

    std::optional<QUuid> uuid(int column) const
    {
        if (column < 0 || sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        return StoredForms::parseUuid(text(column));
    }

    // The bytes of a text column; empty when it holds no text.
    QByteArrayView text(int column) const
    {
        if (column < 0 || sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return {};
        return QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
    }

    // The JSON array in a text column; none when NULL or not an array.
    std::optional<QJsonArray> parsedJson(int column) const
    {
        if (column < 0 || sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        if (size == 2 && data[0] == '[' && data[1] == ']')
            return QJsonArray();
        const QJsonDocument document = QJsonDocument::fromJson(withPlainSlashes(data, size));
        if (!document.isArray())
            return std::nullopt;
        return document.array();
    }

    static NoteScreenshot legacyScreenshot(const QUuid &noteID, const QString &path)
    {
        return NoteScreenshot{QUuid::createUuid(), noteID, QUrl::fromLocalFile(path), 0};
    }

    // Newest stored form first: the metadata records, then the list of paths, then the single
    // path of the oldest builds. A list that does not read counts as absent.
    QList<NoteScreenshot> screenshots(const QUuid &noteID, bool *rebuilt) const
    {
        *rebuilt = false;
        if (auto compact = CompactListReader::screenshots(text(m_columns.screenshotMetadata)))
            return std::move(*compact);
        if (const auto json = parsedJson(m_columns.screenshotMetadata)) {
            if (auto list = NoteScreenshot::listFromJson(*json))
                return *list;
        }
        if (const auto json = parsedJson(m_columns.screenshotPaths)) {
            QList<NoteScreenshot> list;
            bool allText = true;
            for (const QJsonValue &path : *json) {
                allText = allText && path.isString();
                list.append(legacyScreenshot(noteID, path.toString()));
            }
            if (allText) {
                *rebuilt = !list.isEmpty();
                return list;
            }
        }
        if (const auto path = optionalText(m_columns.screenshotPath)) {
            *rebuilt = true;
            return {legacyScreenshot(noteID, *path)};
        }
        return {};
    }

    sqlite3_stmt *m_statement;
    const Columns &m_columns;
};

// A prepared statement on the raw handle, for the hot full read.
class RawStatement
{
public:
    RawStatement(SQLite::Database &db, const char *sql)
        : m_db(db)
    {
        check(sqlite3_prepare_v2(db.getHandle(), sql, -1, &m_statement, nullptr));
    }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }

    bool step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            check(result);
        return false;
    }

    void check(int result) const
    {
        if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE)
            throw DatabaseError(result & 0xff, QString::fromUtf8(sqlite3_errmsg(m_db.getHandle())));
    }

private:
    SQLite::Database &m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// Rows that cannot be made into a note are counted in *unreadable and left out; without a
// counter the first such row fails the whole read.
QList<Note> readRows(RawStatement &statement, RowMemo *memo, int *unreadable)
{
    // The notes in the order the rows come, put in order in place afterwards: a second list
    // of every note alive beside the first would add a large library's worth of memory to
    // every re-read.
    QList<Note> notes;
    // Sorted by these small pairs rather than by moving whole notes around.
    std::vector<std::pair<double, std::size_t>> order;
    if (memo) {
        notes.reserve(memo->size());
        order.reserve(std::size_t(memo->size()));
    }
    std::optional<Columns> columns;
    while (statement.step()) {
        if (!columns)
            columns.emplace(statement.get());
        RowKey key;
        if (memo) {
            key = rowKey(statement.get(), columns->id);
            if (const Note *known = memo->find(key)) {
                // The row's own seconds, as a decode would sort it (the note keeps milliseconds).
                order.emplace_back(sqlite3_column_double(statement.get(), columns->createdAt),
                                   std::size_t(notes.size()));
                notes.append(*known);
                continue;
            }
        }
        RowReader reader(statement.get(), *columns);
        double createdAt = 0;
        bool rebuiltScreenshots = false;
        Note note;
        try {
            note = reader.decode(&createdAt, &rebuiltScreenshots);
        } catch (const DatabaseError &) {
            if (!unreadable)
                throw;
            ++*unreadable;
            continue;
        }
        if (memo && !rebuiltScreenshots)
            memo->keep(key, note);
        order.emplace_back(createdAt, std::size_t(notes.size()));
        notes.append(std::move(note));
    }
    // Sorted here rather than by SQL: an ORDER BY without an index would copy every row,
    // transcripts included, through SQLite's sorter.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    // Place i takes the note read at order[i]: each cycle of that permutation is walked once,
    // every note moved once; a placed entry points at itself.
    Note *placed = notes.data();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start].second == start)
            continue;
        Note first = std::move(placed[start]);
        std::size_t at = start;
        while (order[at].second != start) {
            const std::size_t from = order[at].second;
            placed[at] = std::move(placed[from]);
            order[at].second = at;
            at = from;
        }
        placed[at] = std::move(first);
        order[at].second = at;
    }
    return notes;
}

// The row ids a scan of the table reaches, from both ends: a damaged page in the middle hides
// only the rows on it. Reading ids alone never touches the rows' text. `complete` tells
// whether the scans met no damage; when they found nothing at all, the damage is raised.
QList<qint64> reachableRowIds(SQLite::Database &db, bool *complete)
{
    QList<qint64> ids;
    QSet<qint64> seen;
    std::optional<DatabaseError> damage;
    const auto scan = [&](const char *sql) {
        try {
            RawStatement statement(db, sql);
            while (statement.step()) {
                const qint64 id = sqlite3_column_int64(statement.get(), 0);
                if (seen.contains(id))
                    return;
                seen.insert(id);
                ids.append(id);
            }
        } catch (const DatabaseError &error) {
            if (error.code() != SQLITE_CORRUPT)
                throw;
            damage = error;
        }
    };
    scan("SELECT rowid FROM \"note\" ORDER BY rowid");
    scan("SELECT rowid FROM \"note\" ORDER BY rowid DESC");
    if (damage && ids.isEmpty())
        throw *damage;
    *complete = !damage;
    return ids;
}

QList<Note> readRowByRow(SQLite::Database &db, int *unreadable)
{
    bool complete = true;
    const QList<qint64> ids = reachableRowIds(db, &complete);
    // How many rows a damaged page of the table itself holds is unknown: at least one.
    if (!complete)
        ++*unreadable;
    std::vector<std::pair<qint64, Note>> found;
    for (const qint64 id : ids) {
        try {
            RawStatement statement(db, "SELECT * FROM \"note\" WHERE rowid = ?");
            statement.check(sqlite3_bind_int64(statement.get(), 1, id));
            const QList<Note> row = readRows(statement, nullptr, unreadable);
            if (!row.isEmpty())
                found.emplace_back(row.first().createdAt.toMSecsSinceEpoch(), row.first());
        } catch (const DatabaseError &error) {
            if (error.code() != SQLITE_CORRUPT)
                throw;
            ++*unreadable;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Note> notes;
    notes.reserve(qsizetype(found.size()));
    for (auto &entry : found)
        notes.append(std::move(entry.second));
    return notes;
}

} // namespace

namespace NoteRow {

const QList<const char *> &encodedColumns()
{
    static const QList<const char *> names = [] {
        QList<const char *> list;
        for (const EncodedColumn &column : encode(Note()))
            list.append(column.name);
        return list;
    }();
    return names;
}

void save(SQLite::Database &db, const Note &note)
{
    const std::vector<EncodedColumn> columns = encode(note);
    std::string assignments;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (i > 1)
            assignments += ", ";
        assignments += std::string("\"") + columns[i].name + "\" = ?";
    }
    SQLite::Statement update(db, "UPDATE \"note\" SET " + assignments + " WHERE \"id\" = ?");
    for (std::size_t i = 1; i < columns.size(); ++i)
        bind(update, int(i), columns[i].value);
    bind(update, int(columns.size()), columns[0].value);
    if (update.exec() > 0)
        return;

    std::string names;
    std::string placeholders;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += std::string(i ? ", " : "") + "\"" + columns[i].name + "\"";
        placeholders += i ? ", ?" : "?";
    }
    SQLite::Statement insert(db, "INSERT INTO \"note\" (" + names + ") VALUES (" + placeholders + ")");
    for (std::size_t i = 0; i < columns.size(); ++i)
        bind(insert, int(i + 1), columns[i].value);
    insert.exec();
}

std::optional<Note> fetch(SQLite::Database &db, const QUuid &id)
{
    RawStatement statement(db, "SELECT * FROM \"note\" WHERE \"id\" = ?");
    const QByteArray key = StoredForms::uuidText(id).toUtf8();
    statement.check(
        sqlite3_bind_text(statement.get(), 1, key.constData(), int(key.size()), SQLITE_TRANSIENT));
    const QList<Note> notes = readRows(statement, nullptr, nullptr);
    if (notes.isEmpty())
        return std::nullopt;
    return notes.first();
}

QList<Note> fetchAll(SQLite::Database &db, int *unreadable)
{
    int skipped = 0;
    RowMemo &memo = rowMemo();
    memo.beginRead();
    try {
        RawStatement statement(db, "SELECT * FROM \"note\"");
        QList<Note> notes = readRows(statement, &memo, &skipped);
        memo.endRead();
        if (unreadable)
            *unreadable = skipped;
        return notes;
    } catch (const DatabaseError &error) {
        if (error.code() != SQLITE_CORRUPT)
            throw;
    }
    // A damaged page stops a scan at the row that reaches it: read the rest row by row.
    skipped = 0;
    QList<Note> notes = readRowByRow(db, &skipped);
    memo.endRead();
    if (unreadable)
        *unreadable = skipped;
    return notes;
}

void remove(SQLite::Database &db, const QUuid &id)
{
    SQLite::Statement statement(db, "DELETE FROM \"note\" WHERE \"id\" = ?");
    statement.bind(1, StoredForms::uuidText(id).toStdString());
    statement.exec();
}

bool pointsAt(SQLite::Database &db, const QUuid &noteID, const QString &fileName)
{
    SQLite::Statement query(db,
                            "SELECT 1 FROM \"note\" WHERE \"id\" = ?1 OR instr(\"screenshotPaths\", ?2) > 0 "
                            "OR instr(\"screenshotMetadata\", ?2) > 0 OR instr(\"screenshotPath\", ?2) > 0 "
                            "LIMIT 1");
    query.bind(1, StoredForms::uuidText(noteID).toStdString());
    query.bind(2, fileName.toStdString());
    return query.executeStep();
}

} // namespace NoteRow
