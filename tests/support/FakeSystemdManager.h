#pragma once

#include "BusRegistration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>

#include <optional>

// systemd's org.freedesktop.systemd1.Manager on a private bus, as far as KillUnit goes:
// it accepts or refuses as told and records every call.
class FakeSystemdManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    struct KillUnitCall {
        QString unit;
        QString whom;
        int signalNumber = 0;

        bool operator==(const KillUnitCall&) const = default;
    };

    explicit FakeSystemdManager(QDBusConnection bus, QObject* parent = nullptr);

    bool isRegistered() const { return registration.isRegistered(); }
    QList<KillUnitCall> killUnitCalls() const { return kills; }
    // A message makes KillUnit fail with it; std::nullopt makes it succeed.
    void setKillUnitRefusal(std::optional<QString> message) { killUnitRefusal = std::move(message); }

public slots:
    Q_SCRIPTABLE void KillUnit(const QString& unit, const QString& whom, int signalNumber);

private:
    QList<KillUnitCall> kills;
    std::optional<QString> killUnitRefusal;
    BusRegistration registration;
};
