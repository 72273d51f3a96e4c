#include "FakeLogind.h"

#include <QDBusMessage>

FakeLogind::FakeLogind()
    : FakeService(QStringLiteral("org.freedesktop.login1"),
                  QStringLiteral("/org/freedesktop/login1"))
{
}

bool FakeLogind::publish(QDBusConnection& connection)
{
    this->connection = connection;
    return FakeService::publish(connection);
}

void FakeLogind::setLidSwitch(const LidSwitch& handling)
{
    const QMutexLocker lock(&mutex);
    lidSwitch = handling;
}

void FakeLogind::announceSleep(bool goingToSleep)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        path, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    connection.send(signal);
}

QString FakeLogind::handleLidSwitch() const
{
    const QMutexLocker lock(&mutex);
    return lidSwitch.battery;
}

QString FakeLogind::handleLidSwitchExternalPower() const
{
    const QMutexLocker lock(&mutex);
    return lidSwitch.externalPower;
}

QString FakeLogind::handleLidSwitchDocked() const
{
    const QMutexLocker lock(&mutex);
    return lidSwitch.docked;
}
