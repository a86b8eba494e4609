#include "ViewsFixture.h"

#include "services/capture/PermissionsManager.h"
#include "views/common/ProblemStrip.h"
#include "views/main/MainWindowState.h"
#include "views/main/MainWindowView.h"

#include <QApplication>
#include <QLineEdit>

#include <SQLiteCpp/Database.h>

namespace {

class LoadProblems : public ViewsFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        setAppearance(QString::fromLatin1(GetParam()));
    }

    QString databasePath() const { return dir.filePath(QStringLiteral("vellicot.sqlite")); }

    void alterFile(const char *sql)
    {
        SQLite::Database raw = ::openDatabaseFile(databasePath());
        raw.exec(sql);
    }

    // The window as shown: it reads the notes when it appears.
    void showWindow(MainWindowView &view)
    {
        view.resize(MainWindowView::minimumWidth, MainWindowView::minimumHeight);
        view.show();
        waitUntil([&] { return !view.loadProblemStrip()->text().isEmpty(); });
        QApplication::processEvents();
    }

    QString shotName(const char *state) const
    {
        return QStringLiteral("main-load-%1-%2")
            .arg(QString::fromLatin1(state), QString::fromLatin1(GetParam()));
    }
};

} // namespace

// One row that cannot be read used to empty the whole window, which then said there were
// no notes yet; now the other notes show and the strip names the file and the count.
TEST_P(LoadProblems, UnreadableRowIsNamedAndTheOtherNotesShow)
{
    saveText(QStringLiteral("first thought"), 10);
    saveText(QStringLiteral("second thought"), 5);
    alterFile("INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
              "VALUES ('not-a-uuid', 1, 'x', 'x')");
    MainWindowView view(*app, *profile, clock);
    view.state().selectCategory(std::nullopt);
    showWindow(view);
    const QString said = view.loadProblemStrip()->text();
    EXPECT_TRUE(said.contains(databasePath())) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("1 note"))) << said.toStdString();
    EXPECT_EQ(view.filteredNotes().size(), 2);
    shot(view, shotName("unreadable"));

    // Told once: dismissed, a re-read that finds the same does not bring it back.
    view.loadProblemStrip()->dismiss();
    runTask(store().reloadNotes());
    EXPECT_TRUE(view.loadProblemStrip()->text().isEmpty());
}

// A read that failed used to be swallowed by the window.
TEST_P(LoadProblems, FailedLoadIsSaidNamingTheFile)
{
    saveText(QStringLiteral("a thought"));
    alterFile("ALTER TABLE note ADD COLUMN broken TEXT AS (json_extract(transcriptRaw, '$'))");
    MainWindowView view(*app, *profile, clock);
    showWindow(view);
    const QString said = view.loadProblemStrip()->text();
    EXPECT_TRUE(said.contains(databasePath())) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("could not be loaded"))) << said.toStdString();
    shot(view, shotName("failed"));
}

namespace {

// Records each widget shown as a window of its own.
class WindowsShown : public QObject
{
public:
    WindowsShown() { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }

    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            names.append(
                QStringLiteral("%1 \"%2\"")
                    .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName()));
        }
        return false;
    }
};

// A settings file with a mistake in it at start.
class SettingsTypoAtStart : public ViewsFixture
{
protected:
    void SetUp() override
    {
        QFile typo(dir.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(typo.open(QIODevice::WriteOnly));
        typo.write(R"({"onboardingComplete": {"bool": true},})");
        typo.close();
        ViewsFixture::SetUp();
    }
};

} // namespace

// The window made while there is something to say already (notes that could not be read, a
// settings file with a mistake, no microphone access): each strip and the banner show in it,
// none for a moment as a window of its own.
TEST_F(SettingsTypoAtStart, ProblemsPresentAtStartShowOnlyInTheWindow)
{
    ASSERT_FALSE(settings->trouble().isEmpty());
    saveText(QStringLiteral("a thought"));
    openDatabaseFile().exec("INSERT INTO note (id, createdAt, transcriptRaw, transcriptClean) "
                            "VALUES ('not-a-uuid', 1, 'x', 'x')");
    runTask(store().reloadNotes());
    ASSERT_FALSE(store().loadProblem().isEmpty());
    permissions.micStatus = MicAuthorization::denied;
    app->permissionsManager()->refresh();

    WindowsShown shown;
    MainWindowView view(*app, *profile, clock);
    view.setObjectName(QStringLiteral("theWindow"));
    view.resize(MainWindowView::minimumWidth, MainWindowView::minimumHeight);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(shown.names.join(QStringLiteral(", ")).toStdString(), R"(MainWindowView "theWindow")")
        << "only the window itself shows as a window";
    for (const QWidget *said : {static_cast<QWidget *>(view.loadProblemStrip()),
                                static_cast<QWidget *>(view.settingsTroubleStrip()),
                                view.findChild<QWidget *>(QStringLiteral("micPermissionBanner"))}) {
        ASSERT_TRUE(said);
        EXPECT_TRUE(said->isVisible()) << said->objectName().toStdString();
        EXPECT_EQ(said->window(), &view) << said->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, LoadProblems, ::testing::Values("light", "dark"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });
