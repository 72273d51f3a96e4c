#include "FakeIdleMonitor.h"

FakeIdleMonitor::FakeIdleMonitor(qulonglong idleMilliseconds)
    : FakeService(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                  QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core")),
      idleMilliseconds(idleMilliseconds)
{
}
