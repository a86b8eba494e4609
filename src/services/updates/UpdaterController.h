#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Checks an appcast feed over HTTPS for a release newer than this application and says so,
// with a link to the release page. It downloads and runs nothing.
class UpdaterController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY stateChanged)
    Q_PROPERTY(QUrl releasePageURL READ releasePageURL NOTIFY stateChanged)

public:
    enum class State {
        idle, // not checked yet
        checking,
        upToDate,
        updateAvailable, // latestVersion and, when the feed gives a safe one, releasePageURL
        failed,          // statusMessage says why
    };
    Q_ENUM(State)

    // network is not owned; a private one is made when it is null.
    UpdaterController(const QUrl &feedURL, const QString &currentVersion,
                      QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~UpdaterController() override;

    State state() const { return m_state; }
    QString statusMessage() const { return m_statusMessage; }
    QString latestVersion() const { return m_latestVersion; }
    QUrl releasePageURL() const { return m_releasePageURL; }

    QUrl feedURL() const { return m_feedURL; }
    void setFeedURL(const QUrl &url) { m_feedURL = url; }

    // Begins the scheduled background checks (one a day).
    void startUpdater();
    bool isStarted() const { return m_schedule.isActive(); }

    // Checks the feed now. A check already running is not started twice.
    QCoro::Task<> checkForUpdates();

    // HTTPS, or plain HTTP to this machine's own loopback address.
    static bool isAllowedURL(const QUrl &url);

    static constexpr qint64 maximumFeedBytes = 1024 * 1024;

Q_SIGNALS:
    void stateChanged();

private:
    void finishWith(State state, const QString &message, const QString &version = {}, const QUrl &page = {});

    QUrl m_feedURL;
    QString m_currentVersion;
    QNetworkAccessManager *m_network;
    QTimer m_schedule;
    QPointer<QNetworkReply> m_activeReply;
    bool m_shuttingDown = false;
    State m_state = State::idle;
    QString m_statusMessage;
    QString m_latestVersion;
    QUrl m_releasePageURL;
};
