#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
const QString objectPath = QStringLiteral("/org/vellicot/Vellicot");
const QString interfaceName = QStringLiteral("org.vellicot.Vellicot.Instance");
constexpr int activateTimeoutMs = 5000;
} // namespace

QString SingleInstance::serviceNameFor(const QString &dataDirectory)
{
    const QByteArray digest =
        QCryptographicHash::hash(dataDirectory.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return defaultServiceName + QStringLiteral(".data_") + QString::fromLatin1(digest);
}

SingleInstance::SingleInstance(QString serviceName, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(m_serviceName);
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Role::unchecked;
    // The object is in place before the name is taken, so an activation that arrives at once
    // finds it.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(m_serviceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Role::primary;
    }
    bus.unregisterObject(objectPath);
    QDBusMessage activate =
        QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Activate"));
    const QDBusMessage answer = bus.call(activate, QDBus::Block, activateTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage && !reply.isValid())
        return Role::unchecked; // the bus refused us altogether: run rather than do nothing
    return Role::secondary;
}

void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}
