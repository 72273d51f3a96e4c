#include "SilentService.h"

#include <utility>

SilentService::SilentService(QDBusConnection bus, QString serviceName, QString path, QObject *parent)
    : QDBusVirtualObject(parent)
    , bus(bus)
    , service(std::move(serviceName))
    , objectPath(std::move(path))
{
    registered = bus.registerVirtualObject(objectPath, this) && bus.registerService(service);
}

SilentService::~SilentService()
{
    bus.unregisterService(service);
    bus.unregisterObject(objectPath);
}
