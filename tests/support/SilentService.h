#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

// A service that takes every call to its path and never answers, as a hung daemon does.
class SilentService : public QDBusVirtualObject {
    Q_OBJECT
public:
    SilentService(QDBusConnection bus, QString service, QString objectPath, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }

    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
    QString introspect(const QString&) const override { return {}; }

private:
    BusRegistration registration;
};
