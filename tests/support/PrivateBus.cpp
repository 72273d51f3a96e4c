/*
 * Runs a dbus-daemon of its own from a configuration written to a temporary folder, and opens
 * named connections to the address it prints. Call start first and check its result, since connect
 * relies on that address. The destructor closes the connections before it stops the daemon.
 */
#include "PrivateBus.h"

#include <QFile>

namespace {

// The folder's path replaces %1, which puts the socket beside the configuration. The policy lets
// any client own any name.
constexpr char configTemplate[]
    = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus()
{
    for (const QString& name : std::as_const(connectionNames))
        QDBusConnection::disconnectFromBus(name);
    if (daemon.state() != QProcess::NotRunning) {
        // Asks politely first, and kills the daemon if it is still running after three seconds.
        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        daemon.waitForFinished(3000);
    }
}

bool PrivateBus::start()
{
    if (!folder.isValid()) {
        qWarning("PrivateBus: no temporary folder");
        return false;
    }
    const QString configPath = folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromUtf8(configTemplate).arg(folder.path()).toUtf8()) < 0) {
        qWarning("PrivateBus: cannot write %s", qPrintable(configPath));
        return false;
    }
    // Closing flushes the text to disk before the daemon reads it.
    config.close();
    // As root it complains that it cannot raise its descriptor limit; nothing else is said there.
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
            QStringLiteral("--print-address")});
    // Output may arrive in pieces, so this waits for a whole line. Each wait lasts up to ten
    // seconds and also fails if the daemon exits.
    while (!daemon.canReadLine()) {
        if (!daemon.waitForReadyRead(10000)) {
            qWarning("PrivateBus: dbus-daemon did not start: %s", qPrintable(daemon.errorString()));
            return false;
        }
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    return !busAddress.isEmpty();
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    // Remembered so that the destructor can disconnect it.
    connectionNames.append(name);
    return QDBusConnection::connectToBus(busAddress, name);
}
