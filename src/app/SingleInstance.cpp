/*
 * Coordinates copies of the program over the session bus. claim() exports this object, then tries
 * to take the service name with neither queueing nor replacement. If the name is taken, it
 * withdraws the export and calls Activate on the holder, waiting up to answerTimeoutMs; on the
 * holder's side, the Activate slot turns that call into activationRequested. When no reply comes,
 * claim() builds a message naming the holder's process from the bus and /proc. The destructor
 * releases the object and the name only if claim() won them.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>

namespace {
const QString objectPath = QStringLiteral("/org/vellicot/Vellicot");
const QString interfaceName = QStringLiteral("org.vellicot.Vellicot.Instance");
} // namespace

QString SingleInstance::serviceNameFor(const QString &dataDirectory)
{
    // Hashing the folder path keeps the bus name made of plain hex characters whatever the path
    // contains; only the first 12 hex digits of the SHA-1 are appended after ".data_".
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
    // Only the process that took the name has anything to release; every other role either never
    // exported the object or has already withdrawn it.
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
    // This process will not serve the name, so its export is withdrawn before it calls the holder.
    bus.unregisterObject(objectPath);
    QDBusMessage activate =
        QDBusMessage::createMethodCall(m_serviceName, objectPath, interfaceName, QStringLiteral("Activate"));
    // Blocks the start for at most answerTimeoutMs; only a reply message counts as a hand-over,
    // while an error reply or a timeout falls through to the checks below.
    const QDBusMessage answer = bus.call(activate, QDBus::Block, answerTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Role::secondary;
    if (!reply.isValid())
        return Role::unchecked; // the bus refused us altogether: run rather than do nothing
    // A second copy must not run beside a live one (shortcuts, tray, one writer of the
    // database), and leaving without a word looks like a start that failed silently.
    m_unresponsiveMessage = describeUnresponsiveHolder(bus);
    return Role::unresponsive;
}

QString SingleInstance::describeUnresponsiveHolder(QDBusConnection &bus) const
{
    const QDBusReply<uint> pid = bus.interface()->servicePid(m_serviceName);
    // A failed lookup or a pid of 0 leaves the holder unnamed, so the message gives only the bus
    // name.
    if (!pid.isValid() || pid.value() == 0) {
        return QStringLiteral(
                   "Vellicot could not start: another program holds its name \"%1\" on the session "
                   "bus but does not answer. Quit that program, then start Vellicot again.")
            .arg(m_serviceName);
    }
    // /proc/<pid>/comm holds the process's short command name. Reading at most 64 bytes and
    // trimming drops its newline, and a failed open leaves program empty, so the message falls
    // back to the bare pid.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    const QString program =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.read(64)).trimmed() : QString();
    const QString holder = program.isEmpty()
        ? QStringLiteral("process %1").arg(pid.value())
        : QStringLiteral("process %1 (%2)").arg(pid.value()).arg(program);
    return QStringLiteral(
               "Vellicot could not start: %1 holds its name \"%2\" on the session bus but does not "
               "answer. If that is a stopped Vellicot, resume it with \"kill -CONT %3\"; otherwise "
               "end it with \"kill %3\". Then start Vellicot again.")
        .arg(holder, m_serviceName, QString::number(pid.value()));
}

// claim() exports this slot as scriptable, so it is what a later start's Activate call reaches.
void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}
