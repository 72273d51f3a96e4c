#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QObject>

// GNOME's idle monitor for the whole session (org.gnome.Mutter.IdleMonitor) on a private bus.
class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    FakeIdleMonitor(QDBusConnection bus, qulonglong idleMilliseconds, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }

public slots:
    Q_SCRIPTABLE qulonglong GetIdletime() const { return idleMilliseconds; }

private:
    const qulonglong idleMilliseconds;
    BusRegistration registration;
};
