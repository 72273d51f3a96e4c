#pragma once

#include "BusRegistration.h"
#include "CookieLedger.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

// org.gnome.SessionManager on a private bus, as far as inhibitors go: Inhibit hands out
// a cookie that Uninhibit takes back. All calls are recorded.
class FakeGnomeSessionManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    struct Inhibitor {
        QString appId;
        uint toplevelXid = 0;
        QString reason;
        uint flags = 0;
        bool released = false;

        bool operator==(const Inhibitor&) const = default;
    };

    explicit FakeGnomeSessionManager(QDBusConnection bus, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    // Every Inhibit call so far, in order, each marked once Uninhibit gave it back.
    QList<Inhibitor> inhibitors() const { return ledger.all(); }

public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& appId, uint toplevelXid, const QString& reason, uint flags);
    Q_SCRIPTABLE void Uninhibit(uint cookie);

private:
    CookieLedger<Inhibitor> ledger;
    BusRegistration registration;
};
