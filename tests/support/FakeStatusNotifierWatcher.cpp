/*
 * Tracks the registered tray items and whether a host is present, and signals changes of both. A
 * host that registers over the bus takes the same path as one set by the test.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QDBusMessage>

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(QDBusConnection bus, bool registered, QObject* parent)
    : QObject(parent)
    , hostRegistered(registered)
    , registration(bus, QStringLiteral("org.kde.StatusNotifierWatcher"),
          QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAllContents)
{
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered)
{
    // Signals go out on a real change only, so a second host registering is silent.
    if (hostRegistered == registered)
        return;
    hostRegistered = registered;
    if (registered)
        emit StatusNotifierHostRegistered();
    else
        emit StatusNotifierHostUnregistered();
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    // An item names its bus name, or only its path on the caller's connection.
    const QString item = service.startsWith(u'/') ? message().service() + service
                                                  : service + QStringLiteral("/StatusNotifierItem");
    // From caller :1.5, "/Item" becomes ":1.5/Item", while "org.example.App" becomes
    // "org.example.App/StatusNotifierItem". Registering again moves the item to the end without a
    // duplicate, and is signalled again.
    items.removeAll(item);
    items << item;
    emit StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&)
{
    setHostRegistered(true);
}
