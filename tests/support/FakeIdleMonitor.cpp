/*
 * Answers idle queries with one value fixed at construction, which is set before the object
 * appears on the bus.
 */
#include "FakeIdleMonitor.h"

FakeIdleMonitor::FakeIdleMonitor(QDBusConnection bus, qulonglong idle, QObject* parent)
    : QObject(parent)
    , idleMilliseconds(idle)
    , registration(bus, QStringLiteral("org.gnome.Mutter.IdleMonitor"),
          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), this, QDBusConnection::ExportScriptableSlots)
{
}
