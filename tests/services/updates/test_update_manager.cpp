/*
 * Tests the update check. UpdaterController fetches an appcast from a local FeedServer, picks the
 * newest release, compares it with the build's own version and reports a state, the latest
 * version, a release page and a status message. A parameterized table covers feed contents and
 * HTTP answers. Single tests cover a build without a version, an unreachable feed, which feed URLs
 * may be fetched and deleting a controller mid-check. The last two cover UpdateManager, which
 * makes one controller from the feed URL in Settings and keeps it in step with that setting.
 */
#include "FeedServer.h"
#include "WaitUntil.h"

#include "model/Settings.h"
#include "services/updates/AppcastFeed.h"
#include "services/updates/UpdateManager.h"
#include "services/updates/UpdaterController.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

// Lets gtest print a State by its enum key name instead of a number when an expectation fails.
void PrintTo(UpdaterController::State state, std::ostream *os)
{
    *os << QMetaEnum::fromType<UpdaterController::State>().valueToKey(int(state));
}

namespace {

using namespace feedserver;

// One feed case: the HTTP status line and the body the server sends, then the state, latest
// version and release page the controller must report.
struct FeedRow
{
    const char *name;
    QByteArray status;
    QByteArray body;
    UpdaterController::State state;
    const char *latestVersion;
    QUrl releasePage;
};

using testsupport::PrintTo;

class UpdateFeedTest : public ::testing::TestWithParam<FeedRow>
{
};

} // namespace

TEST_P(UpdateFeedTest, ReportsWhatTheFeedSays)
{
    const FeedRow row = GetParam();
    FeedServer server;
    server.status = row.status;
    server.body = row.body;
    // The controller runs as 1.2.0, so the rows place their feed versions above, equal to or below
    // it.
    UpdaterController controller(server.url(), QStringLiteral("1.2.0"));
    QCoro::waitFor(controller.checkForUpdates());
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(controller.state(), row.state) << controller.statusMessage().toStdString();
    EXPECT_EQ(controller.latestVersion(), QString::fromLatin1(row.latestVersion));
    EXPECT_EQ(controller.releasePageURL(), row.releasePage);
    EXPECT_FALSE(controller.statusMessage().isEmpty());
}

using S = UpdaterController::State;
const QUrl page(QStringLiteral("https://vellicot.example.org/releases/1.3.0"));
// In the VersionOnEnclosure row, the version comes from shortVersionString on the enclosure. Links
// that are not https leave the release page empty while the update is still offered. An appcast
// with no item, cut-off XML, an HTML page, a 404 and a feed padded with two mebibytes of spaces
// all end in failed. The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Feeds, UpdateFeedTest,
    ::testing::Values(
        FeedRow{"Newer", "200 OK",
                appcast(item("1.1.0", "https://x.example/1.1") + item("1.3.0", page.toEncoded())),
                S::updateAvailable, "1.3.0", page},
        FeedRow{"Same", "200 OK", appcast(item("1.2.0", "https://x.example/1.2")), S::upToDate, "1.2.0", {}},
        FeedRow{"Older", "200 OK", appcast(item("1.0", "https://x.example/1.0")), S::upToDate, "1.0", {}},
        FeedRow{"VersionOnEnclosure", "200 OK",
                appcast("<item><link>https://x.example/2</link><enclosure url=\"https://x.example/v.zip\" "
                        "sparkle:version=\"200\" sparkle:shortVersionString=\"2.0\"/></item>"),
                S::updateAvailable, "2.0", QUrl(QStringLiteral("https://x.example/2"))},
        FeedRow{"UnsafeLinkIsDropped",
                "200 OK",
                appcast(item("9.0", "javascript:alert(1)")),
                S::updateAvailable,
                "9.0",
                {}},
        FeedRow{"PlainHttpLinkIsDropped",
                "200 OK",
                appcast(item("9.0", "http://x.example/9")),
                S::updateAvailable,
                "9.0",
                {}},
        FeedRow{
            "Malformed", "200 OK", "<rss><channel><item><sparkle:shortVersionString>2.0", S::failed, {}, {}},
        FeedRow{"NotAFeed", "200 OK", "<html><body>Hello</body></html>", S::failed, {}, {}},
        FeedRow{"NoRelease", "200 OK", appcast(""), S::failed, {}, {}},
        FeedRow{"NotFound", "404 Not Found", "missing", S::failed, {}, {}},
        FeedRow{"TooLarge",
                "200 OK",
                appcast(QByteArray(2 * 1024 * 1024, ' ') + item("9.0", "https://x.example")),
                S::failed,
                {},
                {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A build that does not know its own version is never offered a release: every one would look
// newer, an older one too.
TEST(UpdaterControllerTest, WithoutItsOwnVersionNothingIsOffered)
{
    FeedServer server;
    server.body = appcast(item("0.0.5", "https://x.example/0.0.5"));
    UpdaterController controller(server.url(), QString());
    QCoro::waitFor(controller.checkForUpdates());
    EXPECT_NE(controller.state(), UpdaterController::State::updateAvailable);
    EXPECT_FALSE(controller.statusMessage().contains(QStringLiteral("0.0.5")));
}

TEST(UpdaterControllerTest, UnreachableFeedFails)
{
    // Listening and then closing leaves a loopback port that nothing serves, so the fetch cannot
    // connect.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(closed.serverPort()));
    closed.close();
    UpdaterController controller(url, QStringLiteral("1.2.0"));
    QCoro::waitFor(controller.checkForUpdates());
    EXPECT_EQ(controller.state(), S::failed);
}

TEST(UpdaterControllerTest, RefusesFeedsThatAreNotHttps)
{
    const struct
    {
        const char *url;
        bool allowed;
    } rows[] = {
        {"https://vellicot.example.org/appcast.xml", true},
        {"http://127.0.0.1:8080/appcast.xml", true},
        {"http://[::1]/appcast.xml", true},
        {"http://localhost/appcast.xml", true},
        {"http://vellicot.example.org/appcast.xml", false},
        {"http://127.0.0.1.example.org/appcast.xml", false},
        {"http://10.0.0.1/appcast.xml", false},
        {"ftp://vellicot.example.org/appcast.xml", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(UpdaterController::isAllowedURL(QUrl(QString::fromLatin1(row.url))), row.allowed);
    }

    // A refused feed is never fetched.
    FeedServer server;
    server.body = appcast(item("9.0", "https://x.example"));
    QUrl plain = server.url();
    // A non-loopback host over plain http is refused by isAllowedURL, so the check fails with the
    // HTTPS message before any request is made.
    plain.setHost(QStringLiteral("vellicot.example.org"));
    UpdaterController controller(plain, QStringLiteral("1.2.0"));
    QCoro::waitFor(controller.checkForUpdates());
    EXPECT_EQ(controller.state(), S::failed);
    EXPECT_EQ(controller.statusMessage(), QStringLiteral("The update feed must use HTTPS."));
    EXPECT_EQ(server.requests, 0);
}

TEST(UpdaterControllerTest, CanBeDestroyedWhileChecking)
{
    FeedServer server;
    // The server takes the request but never answers, so the check is still in the checking state
    // when the controller is deleted.
    server.answers = false;
    {
        QNetworkAccessManager network;
        auto *controller = new UpdaterController(server.url(), QStringLiteral("1.2.0"), &network);
        controller->checkForUpdates(); // left running
        ASSERT_TRUE(waitUntil([&] { return server.requests == 1; }));
        EXPECT_EQ(controller->state(), S::checking);
        delete controller;
        // The abandoned check ends without touching what is gone.
        QCoreApplication::processEvents();
        // Runs any deleteLater calls still queued while the network manager still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(UpdateManagerTest, MakesOneStartedControllerOnFirstUse)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.json")));
    FeedServer server;
    server.body = appcast(item("7.0", "https://x.example/7"));
    settings.setValue(UpdateManager::feedURLKey, server.url().toString());
    // Set before the manager is made, so the controller it creates measures 7.0 against 1.2.0.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));

    UpdateManager manager(settings);
    EXPECT_EQ(manager.statusText(), QStringLiteral("Updates ready"));
    UpdaterController *controller = manager.updaterController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(manager.updaterController(), controller);
    EXPECT_TRUE(controller->isStarted());
    EXPECT_EQ(controller->feedURL(), server.url());
    EXPECT_EQ(server.requests, 0) << "nothing is fetched until a check";

    QCoro::waitFor(controller->checkForUpdates());
    EXPECT_EQ(controller->state(), S::updateAvailable);
    EXPECT_EQ(controller->latestVersion(), QStringLiteral("7.0"));

    // A later change to the setting updates the same controller's feed URL in place. The plain
    // http URL is taken as it is, and the status text stays the same.
    settings.setValue(UpdateManager::feedURLKey, QStringLiteral("http://vellicot.example.org/feed"));
    EXPECT_EQ(controller->feedURL(), QUrl(QStringLiteral("http://vellicot.example.org/feed")));
    EXPECT_EQ(manager.statusText(), QStringLiteral("Updates ready"));
}

TEST(UpdateManagerTest, WithoutAFeedTheCheckSaysSo)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.json")));
    UpdateManager manager(settings);
    QCoro::waitFor(manager.updaterController()->checkForUpdates());
    EXPECT_EQ(manager.updaterController()->state(), S::failed);
    EXPECT_EQ(manager.updaterController()->statusMessage(), QStringLiteral("No update feed is set."));
}
