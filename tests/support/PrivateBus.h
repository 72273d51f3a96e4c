#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A dbus-daemon of the test's own, listening on a socket in a temporary folder and
// allowing everything, so tests never reach the machine's buses. Ends with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits for its address; false (with a warning) if it fails.
    bool start();
    QString address() const { return busAddress; }
    // A new connection of this process to the bus, registered under `name`.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
    QStringList connectionNames;
};
