#include "PrivateBus.h"

#include <QFile>

namespace {

// A session-type bus without service activation, so nothing real is ever started on it.
QByteArray configuration(const QString& folder)
{
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=")
        + folder.toUtf8()
        + QByteArrayLiteral("</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n");
}

} // namespace

PrivateBus::PrivateBus()
{
    const QString configPath = folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!folder.isValid() || !config.open(QIODevice::WriteOnly)
        || config.write(configuration(folder.path())) < 0) {
        startError = QStringLiteral("cannot write the bus configuration in %1").arg(folder.path());
        return;
    }
    config.close();

    const QString logPath = folder.filePath(QStringLiteral("daemon.log"));
    daemon.setStandardErrorFile(logPath);
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted()) {
        startError = QStringLiteral("dbus-daemon: ") + daemon.errorString();
        return;
    }
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    if (busAddress.isEmpty()) {
        QFile log(logPath);
        log.open(QIODevice::ReadOnly);
        startError = QStringLiteral("dbus-daemon printed no address: ")
            + QString::fromUtf8(log.readAll()).trimmed();
    }
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : connectionNames)
        QDBusConnection::disconnectFromBus(name);
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        daemon.waitForFinished();
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    connectionNames.append(name);
    return QDBusConnection::connectToBus(busAddress, name);
}
