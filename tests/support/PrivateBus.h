#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A dbus-daemon of the test's own, listening in a temporary folder: fakes are served there,
// never on the machine's buses. The daemon ends with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start; `error()` says why.
    QString address() const { return busAddress; }
    QString error() const { return startError; }

    // A new connection of this process to the bus, closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
    QString startError;
    QStringList connectionNames;
};
