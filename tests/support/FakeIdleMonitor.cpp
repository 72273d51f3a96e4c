#include "FakeIdleMonitor.h"

FakeIdleMonitor::FakeIdleMonitor(QDBusConnection bus, qulonglong idleMilliseconds, QObject *parent)
    : QObject(parent)
    , idleMilliseconds(idleMilliseconds)
    , registration(bus, QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                   this, QDBusConnection::ExportScriptableSlots)
{
}
