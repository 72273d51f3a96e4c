#pragma once

#include "BusRegistration.h"
#include "CookieLedger.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

// The power manager's org.freedesktop.PowerManagement.Inhibit on a private bus: Inhibit
// hands out a cookie that UnInhibit takes back. All calls are recorded.
class FakePowerManagement : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PowerManagement.Inhibit")
public:
    struct Inhibitor {
        QString application;
        QString reason;
        bool released = false;

        bool operator==(const Inhibitor&) const = default;
    };

    explicit FakePowerManagement(QDBusConnection bus, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    // Every Inhibit call so far, in order, each marked once UnInhibit gave it back.
    QList<Inhibitor> inhibitors() const { return ledger.all(); }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason);
    Q_SCRIPTABLE void UnInhibit(uint cookie);

private:
    CookieLedger<Inhibitor> ledger;
    BusRegistration registration;
};
