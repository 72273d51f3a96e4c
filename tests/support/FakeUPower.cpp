#include "FakeUPower.h"

namespace {
const QString service = QStringLiteral("org.freedesktop.UPower");
const QString objectPath = QStringLiteral("/org/freedesktop/UPower");
}

FakeUPower::FakeUPower(QDBusConnection bus, bool lidIsPresent, QObject *parent)
    : QObject(parent)
    , bus(bus)
    , hasLid(lidIsPresent)
{
    registered = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableProperties)
        && bus.registerService(service);
}

FakeUPower::~FakeUPower()
{
    bus.unregisterService(service);
    bus.unregisterObject(objectPath);
}
