#pragma once

#include <QObject>
#include <QString>

class QDBusConnection;

// Keeps one running copy per desktop session: the first start takes a name on the session
// bus; a later start finds it taken, asks the running copy to show its window and ends, so
// the shortcuts are not grabbed twice, the tray holds one icon and one process writes the
// database.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vellicot.Vellicot.Instance")
public:
    static inline const QString defaultServiceName = QStringLiteral("org.vellicot.Vellicot");

    // The name for the copy that keeps its notes in dataDirectory: one running copy per
    // notes folder, so a copy started on another folder (a test) does not hand over.
    static QString serviceNameFor(const QString &dataDirectory);

    enum class Role {
        primary,      // this process holds the name: it runs the application
        secondary,    // another process holds it and was asked to show itself
        unchecked,    // no session bus: nothing to coordinate with, so this process runs
        unresponsive, // another process holds it and did not answer: see unresponsiveMessage()
    };

    // How long a later start waits for the running copy to answer. A copy that is alive
    // answers at once; one that is stopped or hung, or a program that only squats the name,
    // must not keep the user waiting.
    static constexpr int answerTimeoutMs = 2000;

    explicit SingleInstance(QString serviceName = defaultServiceName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the name, or hands over to its holder.
    Role claim();
    // After claim() gave unresponsive: what holds the name and what the user can do about it.
    QString unresponsiveMessage() const { return m_unresponsiveMessage; }

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

Q_SIGNALS:
    void activationRequested();

private:
    QString describeUnresponsiveHolder(QDBusConnection &bus) const;

    QString m_serviceName;
    bool m_registered = false;
    QString m_unresponsiveMessage;
};
