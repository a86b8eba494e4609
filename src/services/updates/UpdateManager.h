#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class Settings;
class UpdaterController;

// The application's one handle on its updater: the update check is made on first use and
// kept, already started, for the life of the manager.
class UpdateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText CONSTANT)

public:
    // The appcast address; the check is refused unless it is HTTPS.
    static inline const QString feedURLKey = QStringLiteral("vellicot.updateFeedURL");

    // settings (and network, when given) are not owned and must outlive the manager.
    explicit UpdateManager(Settings &settings, QNetworkAccessManager *network = nullptr,
                           QObject *parent = nullptr);

    QString statusText() const { return m_statusText; }

    // Made, started and kept on the first call; later calls return the same controller.
    UpdaterController *updaterController();

    // Whether a feed address is set.
    bool hasFeed() const;
    // Whether the scheduled checks run: a feed is set and the controller has been started.
    bool automaticChecksEnabled() const;

Q_SIGNALS:
    // The feed address was set, changed or removed (also by a hand edit the settings read in).
    void feedChanged();

private:
    Settings &m_settings;
    QNetworkAccessManager *m_network;
    QString m_statusText = QStringLiteral("Updates ready");
    UpdaterController *m_controller = nullptr;
};
