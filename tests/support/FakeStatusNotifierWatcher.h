#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

// A desktop's status-notifier watcher on a private bus: tray items register with it, and it
// says whether a host (the panel that shows them) is there. The host comes and goes as told.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit FakeStatusNotifierWatcher(QDBusConnection bus, bool hostRegistered, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    // The items as "service/path", as they registered.
    QStringList registeredItems() const { return items; }
    bool isHostRegistered() const { return hostRegistered; }
    int protocolVersion() const { return 0; }
    void setHostRegistered(bool registered);

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service);

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();

private:
    QStringList items;
    bool hostRegistered;
    BusRegistration registration;
};
