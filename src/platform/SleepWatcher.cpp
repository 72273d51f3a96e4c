/*
 * Turns logind's PrepareForSleep signal into willSleep, through a subscription made once in the
 * constructor. If subscribing fails, that is only logged at debug level and the object never
 * emits.
 */
#include "platform/SleepWatcher.h"

#include "platform/BusNames.h"
#include "platform/Logging.h"

#include <QDBusError>

SleepWatcher::SleepWatcher(QDBusConnection systemBus, QObject* parent)
    : QObject(parent)
{
    // The signal is matched by the slot's text signature, so the parameter type here must stay in
    // step with prepareForSleep.
    const bool watching = systemBus.connect(BusNames::logind.service, BusNames::logind.path,
        BusNames::logind.interface, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (!watching)
        qCDebug(lcPlatform).noquote()
            << "logind's PrepareForSleep not watched:" << systemBus.lastError().message();
}

// The same signal with false announces the wake-up.
void SleepWatcher::prepareForSleep(bool goingToSleep)
{
    if (goingToSleep)
        emit willSleep();
}
