#include "platform/SleepWatcher.h"

SleepWatcher::SleepWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent)
{
    systemBus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

// The same signal with false announces the wake-up.
void SleepWatcher::prepareForSleep(bool goingToSleep)
{
    if (goingToSleep)
        emit willSleep();
}
