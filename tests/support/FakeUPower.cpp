/*
 * Exports one read-only property, the lid's presence, which is fixed at construction before the
 * object goes on the bus.
 */
#include "FakeUPower.h"

FakeUPower::FakeUPower(QDBusConnection bus, bool lidIsPresent, QObject* parent)
    : QObject(parent)
    , hasLid(lidIsPresent)
    , registration(bus, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
          this, QDBusConnection::ExportScriptableProperties)
{
}
