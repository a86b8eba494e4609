/*
 * Keeps the application's single update checker, made and started on the first request from the
 * feed address stored in the settings. Only changes to the feed key are turned into feedChanged,
 * and the controller follows each one from then on.
 */
#include "services/updates/UpdateManager.h"

#include "model/Settings.h"
#include "services/updates/UpdaterController.h"

#include <QCoreApplication>
#include <QUrl>

UpdateManager::UpdateManager(Settings &settings, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_network(network)
{
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == feedURLKey)
            Q_EMIT feedChanged();
    });
}

bool UpdateManager::hasFeed() const
{
    return !m_settings.value(feedURLKey).toString().trimmed().isEmpty();
}

bool UpdateManager::automaticChecksEnabled() const
{
    // False until updaterController has been called once, since only that call makes and starts
    // the controller.
    return hasFeed() && m_controller && m_controller->isStarted();
}

UpdaterController *UpdateManager::updaterController()
{
    if (m_controller)
        return m_controller;
    // Rereads and trims the setting on every call, so each later feedChanged hands the controller
    // the address as it stands at that moment.
    const auto feedURL = [this] { return QUrl(m_settings.value(feedURLKey).toString().trimmed()); };
    m_controller = new UpdaterController(feedURL(), QCoreApplication::applicationVersion(), m_network, this);
    // A feed address changed in the settings counts from the next check on.
    connect(this, &UpdateManager::feedChanged, m_controller,
            [this, feedURL] { m_controller->setFeedURL(feedURL()); });
    m_controller->startUpdater();
    return m_controller;
}
