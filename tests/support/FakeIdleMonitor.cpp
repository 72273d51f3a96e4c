#include "FakeIdleMonitor.h"

namespace {
const QString service = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString objectPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
}

FakeIdleMonitor::FakeIdleMonitor(QDBusConnection bus, qulonglong idleMilliseconds, QObject *parent)
    : QObject(parent)
    , bus(bus)
    , idleMilliseconds(idleMilliseconds)
{
    registered = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)
        && bus.registerService(service);
}

FakeIdleMonitor::~FakeIdleMonitor()
{
    bus.unregisterService(service);
    bus.unregisterObject(objectPath);
}
