/*
 * Puts an object on the bus first and claims its service name second. The two constructors differ
 * only in whether Qt exports the object's members or the object handles the messages itself. Two
 * flags note what succeeded, so destruction gives back only that.
 */
#include "BusRegistration.h"

#include <QDBusVirtualObject>

#include <utility>

BusRegistration::BusRegistration(QDBusConnection bus, QString serviceName, QString path, QObject* object,
    QDBusConnection::RegisterOptions options)
    : connection(std::move(bus))
    , service(std::move(serviceName))
    , objectPath(std::move(path))
{
    objectRegistered = connection.registerObject(objectPath, object, options);
    registerService();
}

BusRegistration::BusRegistration(
    QDBusConnection bus, QString serviceName, QString path, QDBusVirtualObject* object)
    : connection(std::move(bus))
    , service(std::move(serviceName))
    , objectPath(std::move(path))
{
    objectRegistered = connection.registerVirtualObject(objectPath, object);
    registerService();
}

BusRegistration::~BusRegistration()
{
    // The name goes first, so it never points to a path that is already empty.
    if (serviceRegistered)
        connection.unregisterService(service);
    if (objectRegistered)
        connection.unregisterObject(objectPath);
}

// Only a fake that answers at its path may take the name, so callers never reach an empty one.
void BusRegistration::registerService()
{
    serviceRegistered = objectRegistered && connection.registerService(service);
}
