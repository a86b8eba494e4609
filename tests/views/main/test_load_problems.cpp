#include "ViewsFixture.h"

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

INSTANTIATE_TEST_SUITE_P(Looks, LoadProblems, ::testing::Values("light", "dark"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });
