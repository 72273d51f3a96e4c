#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QObject>

// org.freedesktop.UPower on a private bus, as far as the lid goes.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool LidIsPresent READ lidIsPresent)
public:
    FakeUPower(QDBusConnection bus, bool lidIsPresent, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    bool lidIsPresent() const { return hasLid; }

private:
    const bool hasLid;
    BusRegistration registration;
};
