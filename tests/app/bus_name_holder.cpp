#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>

// Holds a name on the session bus for the single-instance tests, then runs until killed.
// usage: bus_name_holder NAME copy|squatter
//   copy: a running Vellicot's object answers activations (and prints "activated");
//   squatter: the name is held with no object behind it.
// Prints "ready" once the name is held.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString name = QString::fromLocal8Bit(argv[1]);
    const bool copy = qstrcmp(argv[2], "copy") == 0;
    SingleInstance instance(name);
    if (copy) {
        if (instance.claim() != SingleInstance::Role::primary)
            return 1;
        QObject::connect(&instance, &SingleInstance::activationRequested, [] {
            std::printf("activated\n");
            std::fflush(stdout);
        });
    } else if (!QDBusConnection::sessionBus().interface()->registerService(name).isValid()) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
