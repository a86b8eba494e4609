/*
 * Keeps the templates read from the database in a published list and picks the template for an
 * application and window title. The constructor may seed and refresh the built-ins through
 * blocking calls; the coroutines write through the database's asynchronous calls and then reload,
 * so the list changes only when a reload completes. Choosing filters by enabled flag, application
 * id and window-title regex under one shared time budget, sorts what remains, and falls back to
 * resolveTemplate's answer.
 */
#include "storage/TemplateStore.h"

#include "storage/Database.h"
#include "storage/TemplateRow.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// ICU calls this every few thousand backtracking steps; answering false ends the match.
UBool withinDeadline(const void *context, int32_t)
{
    // The context is the deadline titleMatches passed to setMatchCallback; once it expires ICU
    // stops the search with a failing status.
    return !static_cast<const QDeadlineTimer *>(context)->hasExpired();
}

// Whether the pattern finds a match in the title before the deadline. A pattern that is not
// valid, or that is still running at the deadline, matches nothing.
bool titleMatches(const QString &pattern, const QString &title, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const icu::UnicodeString source(reinterpret_cast<const UChar *>(pattern.utf16()),
                                    int32_t(pattern.size()));
    // Compiled on every call; a parse error returns false, so an invalid user pattern simply never
    // triggers.
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return false;
    const icu::UnicodeString text(reinterpret_cast<const UChar *>(title.utf16()), int32_t(title.size()));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    matcher->setMatchCallback(withinDeadline, &deadline, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

// Compares decomposed code points, not by locale: "Émail" decomposes to E plus a combining accent
// and so sorts after "Email" but before "F", while uppercase letters sort before all lowercase
// ones.
bool namesInOrder(const QString &a, const QString &b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_D).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_D).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

TemplateStore::TemplateStore(std::shared_ptr<Database> database, bool seedBuiltIns, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
{
    if (seedBuiltIns)
        seedAndRefreshBuiltIns();
}

// Reads before writing so a file that needs nothing is never written; seeding precedes refreshing,
// and a write refused because the file is damaged is swallowed so the store still opens on the
// existing rows, while any other failure is rethrown with the file's path.
void TemplateStore::seedAndRefreshBuiltIns()
{
    try {
        // A healthy file whose built-ins are up to date is not written at every start.
        if (!m_database->readBlocking(
                [](SQLite::Database &db) { return TemplateRow::builtInTemplatesNeedWriting(db); }))
            return;
        m_database->writeBlocking([](SQLite::Database &db) { TemplateRow::seedBuiltInTemplates(db); });
        m_database->writeBlocking([](SQLite::Database &db) { TemplateRow::refreshBuiltInTemplates(db); });
    } catch (const DatabaseError &error) {
        // A damaged file is kept readable as it is; the quick check tells the user.
        if (m_database->writesRefused())
            return;
        throw DatabaseError(error.code(),
                            QStringLiteral("The database \"%1\" could not be prepared: %2.")
                                .arg(m_database->path(), error.message()));
    }
}

QCoro::Task<> TemplateStore::reloadTemplates()
{
    // The QPointer notices if the store is deleted while the read is pending, and the shared_ptr
    // copy keeps the database alive for the coroutine; a throwing read leaves m_templates
    // untouched.
    QPointer<TemplateStore> self(this);
    auto database = m_database;
    auto reading = database->read([](SQLite::Database &db) { return TemplateRow::fetchAll(db); });
    QList<Template> templates = co_await reading;
    if (!self)
        co_return;
    self->m_templates = std::move(templates);
    Q_EMIT self->templatesChanged();
}

QCoro::Task<> TemplateStore::saveTemplate(Template t)
{
    QPointer<TemplateStore> self(this);
    auto database = m_database;
    // t is the coroutine's own copy, so the stamp never reaches the caller's template; the lambda
    // captures it by value for the database thread.
    t.updatedAt = QDateTime::currentDateTimeUtc();
    auto writing = database->write([t](SQLite::Database &db) { TemplateRow::upsert(db, t); });
    co_await writing;
    if (self) {
        auto reloading = self->reloadTemplates();
        co_await reloading;
    }
}

QCoro::Task<> TemplateStore::deleteTemplate(QUuid id)
{
    QPointer<TemplateStore> self(this);
    auto database = m_database;
    auto removing = database->write([id](SQLite::Database &db) { TemplateRow::remove(db, id); });
    co_await removing;
    if (self) {
        auto reloading = self->reloadTemplates();
        co_await reloading;
    }
}

QCoro::Task<Template> TemplateStore::duplicateTemplate(Template t)
{
    Template copy = t;
    copy.id = QUuid::createUuid();
    copy.name = t.name + QStringLiteral(" (Copy)");
    copy.isBuiltIn = false;
    copy.createdAt = QDateTime::currentDateTimeUtc();
    copy.updatedAt = copy.createdAt;
    auto saving = saveTemplate(copy);
    co_await saving;
    co_return copy;
}

QCoro::Task<> TemplateStore::restoreBuiltInDefaults(Template t)
{
    // Saving the factory template overwrites every column, including the triggers, enabled flag
    // and createdAt the user had; an id with no built-in returns without writing or reloading.
    for (const Template &builtIn : Template::builtInTemplates()) {
        if (builtIn.id == t.id) {
            auto saving = saveTemplate(builtIn);
            co_await saving;
            co_return;
        }
    }
}

std::optional<Template> TemplateStore::templateByID(const QUuid &id) const
{
    for (const Template &t : m_templates) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

Template TemplateStore::matchingTemplate(const DetectedContext &context,
                                         const std::optional<QUuid> &defaultTemplateID) const
{
    return chooseTemplate(m_templates, context, resolveTemplate(defaultTemplateID));
}

QFuture<Template>
TemplateStore::matchingTemplateInBackground(const DetectedContext &context,
                                            const std::optional<QUuid> &defaultTemplateID) const
{
    // The fallback is resolved here on the calling thread; QtConcurrent copies the list, context
    // and fallback, so later reloads do not affect the running choice.
    return QtConcurrent::run(&TemplateStore::chooseTemplate, m_templates, context,
                             resolveTemplate(defaultTemplateID));
}

Template TemplateStore::chooseTemplate(const QList<Template> &templates, const DetectedContext &context,
                                       const Template &fallback)
{
    // Without an application id no trigger can name the application, and no pattern is run.
    if (!context.bundleID)
        return fallback;
    const auto namesTheApplication = [&context](const Template &t) {
        return t.triggerBundleIDs.contains(*context.bundleID) ||
            std::any_of(context.otherBundleIDs.cbegin(), context.otherBundleIDs.cend(),
                        [&t](const QString &id) { return t.triggerBundleIDs.contains(id); });
    };
    // One budget for every pattern: many slow patterns must not add up.
    const QDeadlineTimer deadline(patternBudget);
    QList<Template> kept;
    for (const Template &t : templates) {
        if (!t.isEnabled || !namesTheApplication(t))
            continue;
        const bool blankPattern =
            !t.triggerWindowTitlePattern || t.triggerWindowTitlePattern->trimmed().isEmpty();
        // A blank pattern matches any title, even none; a real pattern needs a title and a match
        // within the shared deadline.
        if (!blankPattern &&
            (!context.windowTitle ||
             !titleMatches(*t.triggerWindowTitlePattern, *context.windowTitle, deadline)))
            continue;
        kept.append(t);
    }
    // Equal sortOrder falls back to the name, and stable sorting keeps list order for equal names;
    // with sortOrder 0 and 1 both matching, the 0 wins.
    std::stable_sort(kept.begin(), kept.end(), [](const Template &a, const Template &b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return namesInOrder(a.name, b.name);
    });
    return kept.isEmpty() ? fallback : kept.first();
}

Template TemplateStore::resolveTemplate(const std::optional<QUuid> &id) const
{
    if (id) {
        // A disabled or unknown default is skipped; the stored Generic Clean is taken even when
        // disabled, since templateByID does not check the flag.
        if (const auto found = templateByID(*id); found && found->isEnabled)
            return *found;
    }
    if (const auto clean = templateByID(Template::genericCleanID()))
        return *clean;
    for (const Template &builtIn : Template::builtInTemplates()) {
        if (builtIn.id == Template::genericCleanID())
            return builtIn;
    }
    // Each call makes a new id, so repeated fallbacks never share one.
    Template bare;
    bare.id = QUuid::createUuid();
    bare.body = QStringLiteral("{{content}}");
    bare.sortOrder = 999;
    bare.createdAt = QDateTime::currentDateTimeUtc();
    bare.updatedAt = bare.createdAt;
    return bare;
}
