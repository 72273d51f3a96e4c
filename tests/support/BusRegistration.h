#pragma once

#include <QDBusConnection>
#include <QString>

class QDBusVirtualObject;

// A fake's object path and service name on a bus: taken on construction, given up on
// destruction. Declared as the fake's last member, it registers a fully built fake and
// unregisters it before anything of it is gone.
class BusRegistration {
public:
    BusRegistration(QDBusConnection bus, QString service, QString path, QObject* object,
        QDBusConnection::RegisterOptions options);
    BusRegistration(QDBusConnection bus, QString service, QString path, QDBusVirtualObject* object);
    ~BusRegistration();
    BusRegistration(const BusRegistration&) = delete;
    BusRegistration& operator=(const BusRegistration&) = delete;

    // False when the name or the object could not be registered.
    bool isRegistered() const { return objectRegistered && serviceRegistered; }
    QDBusConnection bus() const { return connection; }
    QString path() const { return objectPath; }

private:
    void registerService();

    QDBusConnection connection;
    const QString service;
    const QString objectPath;
    bool objectRegistered = false;
    bool serviceRegistered = false;
};
