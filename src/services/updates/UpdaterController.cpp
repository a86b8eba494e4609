/*
 * Runs one update check as a coroutine. It vets the feed address and fetches it with size and time
 * limits. It then parses the appcast, compares the newest release with the application's version,
 * and ends in a State through finishWith, which emits stateChanged. After startUpdater, a daily
 * QTimer repeats the check. The reply in flight is kept in m_activeReply so the destructor can
 * abort it, and m_shuttingDown tells the resumed coroutine to leave the object alone.
 */
#include "services/updates/UpdaterController.h"

#include "services/updates/AppcastFeed.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QVersionNumber>

// A null network means a private manager parented to this controller, so it is destroyed with it.
UpdaterController::UpdaterController(const QUrl &feedURL, const QString &currentVersion,
                                     QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_feedURL(feedURL)
    , m_currentVersion(currentVersion)
    , m_network(network ? network : new QNetworkAccessManager(this))
{
    // QTimer first fires only after a full interval, so starting the schedule runs no check at
    // once; the first scheduled check comes a day later.
    m_schedule.setInterval(std::chrono::hours(24));
    connect(&m_schedule, &QTimer::timeout, this, [this] { checkForUpdates(); });
}

UpdaterController::~UpdaterController()
{
    // A check still waiting for its answer is ended here, so it does not wait forever.
    m_shuttingDown = true;
    // Aborting finishes the reply, which resumes the waiting coroutine while this object is being
    // destroyed; m_shuttingDown, set first, makes the coroutine return at once.
    if (m_activeReply)
        m_activeReply->abort();
}

void UpdaterController::startUpdater()
{
    if (!m_schedule.isActive())
        m_schedule.start();
}

bool UpdaterController::isAllowedURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("https"))
        return true;
    if (url.scheme() != QStringLiteral("http"))
        return false;
    if (url.host() == QStringLiteral("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QCoro::Task<> UpdaterController::checkForUpdates()
{
    // A timer tick or call that arrives while a check is waiting returns with no effect, so the
    // running check's result stands.
    if (m_state == State::checking)
        co_return;
    if (m_feedURL.isEmpty()) {
        finishWith(State::failed, tr("No update feed is set."));
        co_return;
    }
    if (!isAllowedURL(m_feedURL)) {
        finishWith(State::failed, tr("The update feed must use HTTPS."));
        co_return;
    }
    m_state = State::checking;
    m_statusMessage = tr("Checking for updates…");
    Q_EMIT stateChanged();

    // Notices if the controller is deleted while the coroutine is suspended at the co_await.
    QPointer<UpdaterController> self(this);
    QNetworkRequest request(m_feedURL);
    // If no data moves for 15000 ms, the request is aborted and ends in the error branch.
    request.setTransferTimeout(15000);
    // Never follow a redirect from HTTPS to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The reply belongs to the network manager, which may go first when the application
    // quits during a check; a guarded pointer notices.
    const QPointer<QNetworkReply> reply = m_network->get(request);
    // Runs on every exit from the coroutine, the early co_returns included, and deletes the reply
    // only if the network manager has not already done so.
    const auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    QNetworkReply *raw = reply.data();
    // Kept so the destructor can abort this reply; cleared once the reply has finished.
    m_activeReply = reply;
    // The reply is the connection's context, so the connection ends with it. An abort here
    // finishes the reply with an error, and the check fails through the error branch.
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64) {
        if (received > maximumFeedBytes)
            raw->abort();
    });
    co_await qCoro(raw).waitForFinished();
    // The reply or the controller may be gone, or the destructor may be running; no member may be
    // touched then.
    if (!self || self->m_shuttingDown || !reply)
        co_return;
    m_activeReply.clear();

    if (reply->error() != QNetworkReply::NoError) {
        finishWith(State::failed, tr("Could not check for updates: %1").arg(reply->errorString()));
        co_return;
    }
    // A body that is already above maximumFeedBytes, such as 2 MiB, is refused before readAll
    // copies it.
    if (reply->bytesAvailable() > maximumFeedBytes) {
        finishWith(State::failed, tr("The update feed could not be read: it is too large."));
        co_return;
    }
    const QByteArray body = reply->readAll();
    QString parseError;
    const auto releases = AppcastFeed::parse(body, &parseError);
    // Empty when the XML cannot be read or lists no usable release; both cases end as failed.
    const auto newest = releases ? AppcastFeed::newest(*releases) : std::nullopt;
    if (!newest) {
        finishWith(State::failed, tr("The update feed could not be read: %1").arg(parseError));
        co_return;
    }

    // For example, "1.4.2" gives 1.4.2. A newest release of 1.5.0 compares greater and is offered,
    // while 1.4.2 itself counts as up to date.
    const QVersionNumber current = QVersionNumber::fromString(m_currentVersion);
    // Without a version of its own every release would look newer: offer none.
    if (current.isNull()) {
        finishWith(State::failed, tr("Could not check for updates: this build does not know its version."));
        co_return;
    }
    if (newest->version > current) {
        // A link the user is invited to open must not lead anywhere but a web page.
        const QUrl page = isAllowedURL(newest->releasePage) ? newest->releasePage : QUrl();
        finishWith(State::updateAvailable, tr("Vellicot %1 is available.").arg(newest->displayVersion),
                   newest->displayVersion, page);
    } else {
        finishWith(State::upToDate, tr("Vellicot is up to date."), newest->displayVersion);
    }
}

// Sets all four reported values together and emits once. Version and page default to empty, so a
// failure clears those left by an earlier result.
void UpdaterController::finishWith(State state, const QString &message, const QString &version,
                                   const QUrl &page)
{
    m_state = state;
    m_statusMessage = message;
    m_latestVersion = version;
    m_releasePageURL = page;
    Q_EMIT stateChanged();
}
