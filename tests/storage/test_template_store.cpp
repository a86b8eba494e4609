/*
 * Tests TemplateStore: seeding the ten built-in templates, refreshing them from factory values
 * while keeping user choices, matching a detected application context to a template, resolving
 * fallbacks to Generic Clean, duplication, restoring defaults, and reload failure on a bad row.
 * start() drops the current store, opens a new connection and awaits a reload, so every call
 * behaves like an application start. Raw SQL on a separate connection alters rows between starts
 * to simulate edits made outside the store.
 */
#include "StorageFixture.h"

#include "model/StoredForms.h"
#include "storage/TemplateStore.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QThread>

#include <SQLiteCpp/Statement.h>

namespace {

class TemplateStoreTest : public StorageFixture
{
protected:
    // A store on a freshly opened connection, as at each start of the application.
    std::unique_ptr<TemplateStore> start()
    {
        // The old store is released before the new connection opens, so no earlier store stays
        // attached to the file.
        m_store.reset();
        m_database = openDatabase();
        auto store = std::make_unique<TemplateStore>(m_database, true);
        // The reload seeds or refreshes the built-ins, so templates() is filled before any test
        // looks at it.
        await(store->reloadTemplates());
        return store;
    }

    void execRaw(const std::string &sql)
    {
        SQLite::Database raw = rawConnection();
        raw.exec(sql);
    }

    // The body is always {{content}}; only the sort order, the trigger ids, the optional title
    // pattern and the enabled flag matter to matching.
    static Template userTemplate(const QString &name, qint64 sortOrder, QStringList triggers,
                                 std::optional<QString> pattern = std::nullopt)
    {
        Template t;
        t.id = QUuid::createUuid();
        t.name = name;
        t.body = QStringLiteral("{{content}}");
        t.triggerBundleIDs = std::move(triggers);
        t.triggerWindowTitlePattern = std::move(pattern);
        t.sortOrder = sortOrder;
        t.createdAt = t.updatedAt = QDateTime::currentDateTimeUtc();
        return t;
    }

    // A null app leaves bundleID unset, for the case where no application id is known.
    static DetectedContext context(const char *app, std::optional<QString> title = std::nullopt)
    {
        DetectedContext c;
        if (app)
            c.bundleID = QString::fromLatin1(app);
        c.windowTitle = std::move(title);
        return c;
    }

    std::shared_ptr<Database> m_database;
    std::unique_ptr<TemplateStore> m_store;
};

QString idText(const QUuid &id)
{
    return StoredForms::uuidText(id);
}

} // namespace

TEST_F(TemplateStoreTest, BuiltInsAreSeededOnceAndListedBySortOrder)
{
    auto store = start();
    // The ten built-ins are listed in the order 10, 20, up to 100; a second start must not add
    // copies.
    ASSERT_EQ(store->templates().size(), 10);
    for (qsizetype i = 0; i < 10; ++i)
        EXPECT_EQ(store->templates()[i].sortOrder, 10 * (i + 1));
    store = start();
    EXPECT_EQ(store->templates().size(), 10);
}

TEST_F(TemplateStoreTest, RefreshRestoresFactoryFieldsAndKeepsTheUsersChoices)
{
    auto store = start();
    const QUuid userID = QUuid::createUuid();
    // Changes factory and user fields of the Standup row. After the restart, body and name return
    // to factory values, while trigger ids, pattern and enabled flag stay as the user set them.
    execRaw(
        "UPDATE template SET body = 'mine', name = 'Renamed', triggerBundleIDs = '[\"org.example.App\"]', "
        "isEnabled = 0, triggerWindowTitlePattern = 'sprint' WHERE id = '" +
        idText(Template::standupID()).toStdString() + "'");
    // A deleted built-in is seeded again, enabled.
    execRaw("DELETE FROM template WHERE id = '" + idText(Template::genericTasksID()).toStdString() + "'");
    execRaw("INSERT INTO template (id, name, body, isBuiltIn, createdAt, updatedAt) VALUES ('" +
            idText(userID).toStdString() + "', 'User', 'user body', 0, 1, 1)");
    // A row with a built-in's id that is not marked built in is the user's.
    execRaw("UPDATE template SET isBuiltIn = 0, body = 'kept' WHERE id = '" +
            idText(Template::journalEntryID()).toStdString() + "'");

    store = start();
    const Template standup = *store->templateByID(Template::standupID());
    // builtInTemplates()[1] is the factory Standup this comparison relies on.
    EXPECT_EQ(standup.body, Template::builtInTemplates()[1].body);
    EXPECT_EQ(standup.name, QStringLiteral("Standup"));
    EXPECT_EQ(standup.triggerBundleIDs, QStringList{QStringLiteral("org.example.App")});
    EXPECT_EQ(standup.triggerWindowTitlePattern, QStringLiteral("sprint"));
    EXPECT_FALSE(standup.isEnabled);
    const auto tasks = store->templateByID(Template::genericTasksID());
    ASSERT_TRUE(tasks);
    EXPECT_TRUE(tasks->isEnabled);
    EXPECT_EQ(store->templateByID(userID)->body, QStringLiteral("user body"));
    // A createdAt of 1 reads as one second after the epoch in UTC, so the stored value is in
    // seconds.
    EXPECT_EQ(store->templateByID(userID)->createdAt, QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
    EXPECT_EQ(store->templateByID(Template::journalEntryID())->body, QStringLiteral("kept"));
}

// A start with the built-ins already at their factory values writes nothing: the file's
// change counter and every updatedAt stay; a changed built-in alone gets a new updatedAt.
TEST_F(TemplateStoreTest, UnchangedBuiltInsAreNotWrittenAgain)
{
    auto store = start();
    const QList<Template> first = store->templates();
    // Both the connection and the store are released so the file is closed before its header is
    // read.
    m_database.reset();
    store.reset();
    const auto changeCounter = [this] {
        QFile file(databasePath());
        file.open(QIODevice::ReadOnly);
        // SQLite's file header keeps its file change counter in the four bytes at offset 24, and
        // every committed write changes it.
        return file.readAll().mid(24, 4);
    };
    const QByteArray counter = changeCounter();
    // The pause makes any updatedAt written by the next start differ from the first start's value.
    QThread::msleep(20);

    store = start();
    EXPECT_EQ(changeCounter(), counter);
    for (qsizetype i = 0; i < first.size(); ++i)
        EXPECT_EQ(store->templates()[i].updatedAt, first[i].updatedAt) << first[i].name.toStdString();

    execRaw("UPDATE template SET body = 'mine' WHERE id = '" + idText(Template::standupID()).toStdString() +
            "'");
    QThread::msleep(20);
    store = start();
    for (qsizetype i = 0; i < first.size(); ++i) {
        // Only the Standup, edited and then restored to factory values, gets a new updatedAt.
        const bool restored = first[i].id == Template::standupID();
        EXPECT_EQ(store->templates()[i].updatedAt != first[i].updatedAt, restored)
            << first[i].name.toStdString();
    }
}

TEST_F(TemplateStoreTest, Matching)
{
    m_store = start();
    const QString noPattern;
    await(m_store->saveTemplate(
        userTemplate(QStringLiteral("B later"), 20, {QStringLiteral("org.example.Chat")})));
    await(m_store->saveTemplate(
        userTemplate(QStringLiteral("A first"), 10, {QStringLiteral("org.example.Chat")})));
    await(m_store->saveTemplate(
        userTemplate(QStringLiteral("Same order b"), 5, {QStringLiteral("org.example.Tie")})));
    await(m_store->saveTemplate(
        userTemplate(QStringLiteral("Same order a"), 5, {QStringLiteral("org.example.Tie")})));
    await(m_store->saveTemplate(userTemplate(QStringLiteral("Daily"), 1, {QStringLiteral("org.example.Meet")},
                                             QStringLiteral("standup|daily"))));
    await(m_store->saveTemplate(userTemplate(QStringLiteral("Blank pattern"), 1,
                                             {QStringLiteral("org.example.Blank")}, QStringLiteral("  \n"))));
    await(m_store->saveTemplate(userTemplate(
        QStringLiteral("Broken"), 1, {QStringLiteral("org.example.Broken")}, QStringLiteral("[unclosed"))));
    // Its sort order of 0 would win for Chat, but a disabled template never matches.
    Template disabled = userTemplate(QStringLiteral("Off"), 0, {QStringLiteral("org.example.Chat")});
    disabled.isEnabled = false;
    await(m_store->saveTemplate(disabled));
    // Stored by an older picker under the desktop file's name; the window reports its class.
    await(m_store->saveTemplate(
        userTemplate(QStringLiteral("Flatpak by file id"), 1, {QStringLiteral("com.example.FlatChat")})));
    // The window reports its class as bundleID and the desktop file's id among otherBundleIDs; a
    // stored id may match either.
    DetectedContext flatChat = context("flatchat");
    flatChat.otherBundleIDs = {QStringLiteral("com.example.FlatChat")};

    struct Case
    {
        const char *name;
        DetectedContext context;
        QString expected;
    };
    const QString fallback = QStringLiteral("Generic Clean");
    // A pattern is searched anywhere in the title, ignoring case. A blank pattern matches any
    // title, an invalid one none, and a pattern never matches without a title. When nothing
    // matches, the result is Generic Clean.
    const Case cases[] = {
        {"lowest sort order wins", context("org.example.Chat"), QStringLiteral("A first")},
        {"equal order goes by name", context("org.example.Tie"), QStringLiteral("Same order a")},
        {"pattern found anywhere, ignoring case",
         context("org.example.Meet", QStringLiteral("Team DAILY sync")), QStringLiteral("Daily")},
        {"pattern not found", context("org.example.Meet", QStringLiteral("Planning")), fallback},
        {"pattern needs a title", context("org.example.Meet"), fallback},
        {"blank pattern matches every title", context("org.example.Blank", QStringLiteral("anything")),
         QStringLiteral("Blank pattern")},
        {"invalid pattern never matches", context("org.example.Broken", QStringLiteral("[unclosed")),
         fallback},
        {"ids match exactly", context("org.example.chat"), fallback},
        {"no application id", context(nullptr, QStringLiteral("daily")), fallback},
        {"built-in macOS id", context("com.microsoft.VSCode"), QStringLiteral("Code Comment")},
        {"built-in Linux id", context("code"), QStringLiteral("Code Comment")},
        {"built-in standup by title", context("slack", QStringLiteral("#daily-standup")),
         QStringLiteral("Standup")},
        {"stored desktop file id of the application", flatChat, QStringLiteral("Flatpak by file id")},
        {"the other ids only of another application", context("com.example.FlatChat.extra"), fallback},
    };
    // Every case passes nullopt as the second argument, so only the context decides the result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_store->matchingTemplate(c.context, std::nullopt).name, c.expected);
    }
}

// Each of these patterns backtracks without end on the title; one budget covers them all, and
// the template without a pattern is still found.
TEST_F(TemplateStoreTest, SlowPatternsShareOneBudget)
{
    m_store = start();
    const QString app = QStringLiteral("org.example.Slow");
    // Two hundred templates with (a+)+$, their names zero-padded to three digits so the name order
    // equals the index.
    for (int i = 0; i < 200; ++i) {
        await(m_store->saveTemplate(userTemplate(QStringLiteral("Slow %1").arg(i, 3, 10, QLatin1Char('0')), i,
                                                 {app}, QStringLiteral("(a+)+$"))));
    }
    await(m_store->saveTemplate(userTemplate(QStringLiteral("Plain"), 1000, {app})));
    // Forty a's followed by '!' make (a+)+$ backtrack exponentially before failing.
    const DetectedContext slowTitle = context("org.example.Slow", QString(40, QLatin1Char('a')) + u'!');

    QElapsedTimer elapsed;
    elapsed.start();
    // Plain has the highest sort order but no pattern, so it wins once every slow pattern has been
    // given up.
    EXPECT_EQ(m_store->matchingTemplate(slowTitle, std::nullopt).name, QStringLiteral("Plain"));
    // The issue's own bound, far above the budget: 200 separate limits took 8.7 s.
    EXPECT_LT(elapsed.elapsed(), 2000);

    // The background variant returns a QFuture; result() blocks until the match is done and must
    // give the same template.
    QFuture<Template> background = m_store->matchingTemplateInBackground(slowTitle, std::nullopt);
    EXPECT_EQ(background.result().name, QStringLiteral("Plain"));
}

TEST_F(TemplateStoreTest, ResolvingFallsBackThroughGenericClean)
{
    // A store given false and never reloaded resolves any id to the factory Generic Clean.
    TemplateStore empty(openDatabase(), false);
    EXPECT_EQ(empty.resolveTemplate(Template::standupID()).id, Template::genericCleanID())
        << "factory copy before any reload";

    m_store = start();
    EXPECT_EQ(m_store->resolveTemplate(Template::standupID()).id, Template::standupID());
    Template standup = *m_store->templateByID(Template::standupID());
    standup.isEnabled = false;
    await(m_store->saveTemplate(standup));
    Template clean = *m_store->templateByID(Template::genericCleanID());
    clean.isEnabled = false;
    await(m_store->saveTemplate(clean));
    // With Standup disabled, resolution falls back to the stored Generic Clean, even though that
    // template is disabled too.
    const Template resolved = m_store->resolveTemplate(Template::standupID());
    EXPECT_EQ(resolved.id, Template::genericCleanID());
    EXPECT_FALSE(resolved.isEnabled) << "the stored Generic Clean is used even when disabled";

    // After the stored Generic Clean is deleted, resolving no id yields the factory copy, which is
    // enabled.
    await(m_store->deleteTemplate(Template::genericCleanID()));
    const Template factory = m_store->resolveTemplate(std::nullopt);
    EXPECT_EQ(factory.id, Template::genericCleanID());
    EXPECT_TRUE(factory.isEnabled);
}

TEST_F(TemplateStoreTest, DuplicateAndRestore)
{
    m_store = start();
    const Template standup = *m_store->templateByID(Template::standupID());
    // The copy gets a new id, is not built in, takes the name with " (Copy)" appended and keeps
    // the triggers; the list grows from 10 to 11.
    const Template copy = await(m_store->duplicateTemplate(standup));
    EXPECT_EQ(copy.name, QStringLiteral("Standup (Copy)"));
    EXPECT_FALSE(copy.isBuiltIn);
    EXPECT_NE(copy.id, standup.id);
    EXPECT_EQ(copy.triggerBundleIDs, standup.triggerBundleIDs);
    ASSERT_TRUE(m_store->templateByID(copy.id));
    EXPECT_EQ(m_store->templates().size(), 11);

    Template edited = standup;
    edited.triggerBundleIDs = {QStringLiteral("org.example.Other")};
    edited.isEnabled = false;
    await(m_store->saveTemplate(edited));
    // Restoring the edited Standup re-enables it and puts back its factory trigger ids.
    await(m_store->restoreBuiltInDefaults(edited));
    const Template restored = *m_store->templateByID(Template::standupID());
    EXPECT_TRUE(restored.isEnabled);
    EXPECT_EQ(restored.triggerBundleIDs, Template::builtInTemplates()[1].triggerBundleIDs);

    const auto before = m_store->templates();
    await(m_store->restoreBuiltInDefaults(copy));
    EXPECT_EQ(m_store->templates(), before) << "restoring a user template does nothing";
}

TEST_F(TemplateStoreTest, InvalidIdRowFailsEveryReload)
{
    m_store = start();
    // Unlike the note store, which skips a row with a bad id, this reload fails with code 1 and
    // the message "Invalid template UUID", and the list keeps its previous ten entries.
    execRaw("INSERT INTO template (id, name, body, createdAt, updatedAt) VALUES ('bogus', 'x', 'y', 1, 1)");
    const auto error = failureOf(m_store->reloadTemplates());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1);
    EXPECT_EQ(error->message(), QStringLiteral("Invalid template UUID"));
    EXPECT_EQ(m_store->templates().size(), 10);
}
