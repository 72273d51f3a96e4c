/*
 * The constructor moves the name and path into the registration, passing itself along.
 */
#include "SilentService.h"

#include <utility>

SilentService::SilentService(QDBusConnection bus, QString service, QString objectPath, QObject* parent)
    : QDBusVirtualObject(parent)
    , registration(bus, std::move(service), std::move(objectPath), this)
{
}
