#pragma once

#include "FakeService.h"

// GNOME's idle monitor for the whole session.
class FakeIdleMonitor : public FakeService {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    explicit FakeIdleMonitor(qulonglong idleMilliseconds);

public slots:
    qulonglong GetIdletime() const { return idleMilliseconds; }

private:
    const qulonglong idleMilliseconds;
};
