/*
 * Puts an object and then its well-known name on a connection, and takes them off in the reverse
 * order. A client that sees the name can therefore already reach the object.
 */
#include "FakeService.h"

#include <QDBusConnectionInterface>

#include <utility>

FakeService::FakeService(QString service, QString path)
    : service(std::move(service)), path(std::move(path))
{
}

bool FakeService::publish(QDBusConnection& connection)
{
    return connection.registerObject(path, this, QDBusConnection::ExportAllContents)
        && connection.registerService(service);
}

void FakeService::unpublish(QDBusConnection& connection)
{
    connection.unregisterService(service);
    connection.unregisterObject(path);
}

bool SilentService::publish(QDBusConnection& connection)
{
    // The swallower claims each message to the path, so Qt sends no error reply either and the
    // caller waits until its own timeout.
    return connection.registerVirtualObject(path, &swallower)
        && connection.registerService(service);
}
