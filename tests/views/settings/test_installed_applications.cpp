/*
 * Tests the static helpers of InstalledApplications: scanning folders of desktop entries into a
 * sorted, deduplicated list with running applications folded in, deriving an application id from
 * an entry's file name and window class, and the naming, search and toggle helpers for chosen
 * applications. The scan reads fixture folders from the test data tree, including one that does
 * not exist, and checks that entries are only read, never launched.
 */
#include "TestPaths.h"

#include "views/settings/InstalledApplications.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Entry = InstalledApplications::Entry;

// Resolves a named subfolder of the test data's desktop-entries folder; "missing" names one that
// is absent.
QString entriesFolder(const char *name)
{
    return QString::fromStdString(testpaths::data(std::string("desktop-entries/") + name));
}

TEST(InstalledApplications, ScanReadsEntriesAsDataInFolderOrder)
{
    QTemporaryDir dir;
    // The marker path is exported for the fixture entries' Exec lines; the final check shows no
    // such file was created, so the scan never ran one.
    const QString marker = dir.filePath(QStringLiteral("exec-ran"));
    qputenv("VELLICOT_EXEC_MARKER", marker.toUtf8());
    // Running applications are merged with the entries: one not installed is added under its own
    // name, a running Slack keeps the installed entry's name, the id passed as the app's own id is
    // left out, and one with an empty id is dropped.
    const QList<RunningApplication> running{
        {1, 0, QStringLiteral("org.example.Running"), QStringLiteral("Running Tool")},
        {2, 0, QStringLiteral("slack"), QStringLiteral("Slack (running)")},
        {3, 0, QStringLiteral("vellicot"), QStringLiteral("Vellicot")},
        {4, 0, QString(), QStringLiteral("No Id")},
    };
    // A folder that does not exist is skipped rather than failing the scan.
    const QList<Entry> entries = InstalledApplications::scan(
        {entriesFolder("first"), entriesFolder("second"), entriesFolder("missing")}, running,
        QStringLiteral("vellicot"));
    // Hidden, nameless and non-application entries are left out; the first folder's Slack
    // wins over the second's; within a folder the first file name wins ("code-url-handler"
    // sorts before "code.", and its file id is kept as another id of the application); a nested
    // folder is not read; names sort ignoring case.
    EXPECT_EQ(entries,
              (QList<Entry>{
                  {QStringLiteral("code"),
                   QStringLiteral("Code - URL Handler"),
                   {QStringLiteral("code-url-handler")}},
                  {QStringLiteral("org.gnome.Evolution"), QStringLiteral("Evolution")},
                  {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")},
                  {QStringLiteral("org.example.Running"), QStringLiteral("Running Tool")},
                  {QStringLiteral("slack"), QStringLiteral("Slack")},
              }));
    EXPECT_FALSE(QFileInfo::exists(marker)) << "an Exec line was run";
}

TEST(InstalledApplications, NothingFoundIsAnEmptyList)
{
    QTemporaryDir empty;
    // Both an empty folder and an absent one give an empty list.
    EXPECT_TRUE(InstalledApplications::scan({empty.path(), entriesFolder("missing")}).isEmpty());
}

struct IdRow
{
    const char *name;
    QString fileName;
    QString wmClass;
    QString id;
};

// A reverse-DNS file name is kept as it is; otherwise a window class wins and is lower-cased, and
// without one the file name is lower-cased; a name with a single dot is not treated as reverse-DNS
// but keeps its dot.
TEST(InstalledApplications, ApplicationIdIsWhatTheWindowReports)
{
    const IdRow rows[] = {
        {"reverse_dns_file_name", QStringLiteral("org.gnome.Evolution.desktop"), QString(),
         QStringLiteral("org.gnome.Evolution")},
        {"flatpak_naming_its_window_class", QStringLiteral("com.example.FlatChat.desktop"),
         QStringLiteral("flatchat"), QStringLiteral("flatchat")},
        {"window_class_lower_cased", QStringLiteral("slack.desktop"), QStringLiteral("Slack"),
         QStringLiteral("slack")},
        {"file_name_without_class", QStringLiteral("Gimp.desktop"), QString(), QStringLiteral("gimp")},
        {"one_dot_is_not_reverse_dns", QStringLiteral("code.oss.desktop"), QString(),
         QStringLiteral("code.oss")},
    };
    for (const IdRow &row : rows)
        EXPECT_EQ(InstalledApplications::applicationId(row.fileName, row.wmClass), row.id) << row.name;
}

TEST(InstalledApplications, ChipNameSearchAndToggle)
{
    // Two entries share the name Slack under different ids, so a name search matches both.
    const QList<Entry> entries{{QStringLiteral("slack"), QStringLiteral("Slack")},
                               {QStringLiteral("org.gnome.Evolution"), QStringLiteral("Evolution")},
                               {QStringLiteral("other"), QStringLiteral("Slack")}};
    EXPECT_EQ(InstalledApplications::displayName(entries, QStringLiteral("slack")), QStringLiteral("Slack"));
    // An id with no entry falls back to its last dotted part with the first letter capitalised.
    EXPECT_EQ(InstalledApplications::displayName(entries, QStringLiteral("com.tinyspeck.slackmacgap")),
              QStringLiteral("Slackmacgap"));
    // Case is normalised: "XCODE" becomes "Xcode"; in "my-tool" each hyphen-separated part is
    // capitalised.
    EXPECT_EQ(InstalledApplications::fallbackName(QStringLiteral("com.apple.dt.XCODE")),
              QStringLiteral("Xcode"));
    EXPECT_EQ(InstalledApplications::fallbackName(QStringLiteral("my-tool")), QStringLiteral("My-Tool"));

    // The search is a case-insensitive substring match on display names only; an empty query
    // returns the list unchanged, and a leading space is kept, so " slack" matches nothing.
    EXPECT_EQ(InstalledApplications::filter(entries, QStringLiteral("sLA")).size(), 2);
    EXPECT_TRUE(InstalledApplications::filter(entries, QStringLiteral("gnome")).isEmpty())
        << "ids are not searched";
    EXPECT_EQ(InstalledApplications::filter(entries, QString()), entries);
    EXPECT_TRUE(InstalledApplications::filter(entries, QStringLiteral(" slack")).isEmpty()) << "not trimmed";

    // Toggling a present id removes every copy of it, and toggling an absent id appends it at the
    // end.
    EXPECT_EQ(InstalledApplications::toggle({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")},
                                            QStringLiteral("a")),
              QStringList{QStringLiteral("b")});
    EXPECT_EQ(InstalledApplications::toggle({QStringLiteral("b")}, QStringLiteral("a")),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

} // namespace
