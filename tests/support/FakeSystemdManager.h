#pragma once

#include "BusRegistration.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

// One entry of ListUnits and its kin: a(ssssssouso).
struct FakeListedUnit {
    QString name, description, loadState, activeState, subState, followed;
    QDBusObjectPath path;
    uint jobId = 0;
    QString jobType;
    QDBusObjectPath jobPath;
};
Q_DECLARE_METATYPE(FakeListedUnit)
QDBusArgument& operator<<(QDBusArgument& argument, const FakeListedUnit& unit);
const QDBusArgument& operator>>(const QDBusArgument& argument, FakeListedUnit& unit);

// One entry of GetUnitProcesses: a(sus).
struct FakeUnitProcess {
    QString controlGroup;
    uint pid = 0;
    QString commandLine;
};
Q_DECLARE_METATYPE(FakeUnitProcess)
QDBusArgument& operator<<(QDBusArgument& argument, const FakeUnitProcess& process);
const QDBusArgument& operator>>(const QDBusArgument& argument, FakeUnitProcess& process);

// systemd's org.freedesktop.systemd1.Manager on a private bus. KillUnit accepts or refuses as
// told and records every call. Units are active while the test has them loaded; their comings
// and goings are announced with UnitNew and UnitRemoved once somebody has subscribed.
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

    // Loads an active unit with these processes, or drops it.
    void addUnit(const QString& name, const QList<uint>& pids);
    void removeUnit(const QString& name);
    // Clients that subscribed and have not unsubscribed.
    int subscribers() const { return subscribed.size(); }

public slots:
    Q_SCRIPTABLE void KillUnit(const QString& unit, const QString& whom, int signalNumber);
    Q_SCRIPTABLE QList<FakeListedUnit> ListUnitsByPatterns(
        const QStringList& states, const QStringList& patterns);
    Q_SCRIPTABLE QList<FakeUnitProcess> GetUnitProcesses(const QString& name);
    Q_SCRIPTABLE void Subscribe();
    Q_SCRIPTABLE void Unsubscribe();

private:
    struct Unit {
        QString name;
        QList<uint> pids;
    };

    void announce(const char* signalName, const QString& unit);

    QList<KillUnitCall> kills;
    QList<Unit> units;
    QStringList subscribed;
    std::optional<QString> killUnitRefusal;
    BusRegistration registration;
};
