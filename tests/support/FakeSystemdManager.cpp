/*
 * Serves a list of units that the test fills and empties, and answers listing and process queries
 * from it. Changes to the list become hand-built bus signals, sent only while there is a
 * subscriber. The stream operators at the top give the reply structures their wire form, and they
 * must be registered with QtDBus before the object is exported.
 */
#include "FakeSystemdManager.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

// The order of the fields here is the D-Bus signature, so it must match the reading operator below
// and the ssssssouso that clients expect.
QDBusArgument& operator<<(QDBusArgument& argument, const FakeListedUnit& unit)
{
    argument.beginStructure();
    argument << unit.name << unit.description << unit.loadState << unit.activeState << unit.subState
             << unit.followed << unit.path << unit.jobId << unit.jobType << unit.jobPath;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeListedUnit& unit)
{
    argument.beginStructure();
    argument >> unit.name >> unit.description >> unit.loadState >> unit.activeState >> unit.subState
        >> unit.followed >> unit.path >> unit.jobId >> unit.jobType >> unit.jobPath;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const FakeUnitProcess& process)
{
    argument.beginStructure();
    argument << process.controlGroup << process.pid << process.commandLine;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeUnitProcess& process)
{
    argument.beginStructure();
    argument >> process.controlGroup >> process.pid >> process.commandLine;
    argument.endStructure();
    return argument;
}

namespace {

// The types must be known before the first call reaches the fake.
QDBusConnection withUnitTypes(QDBusConnection bus)
{
    // QtDBus needs the element type and the list type registered separately, as the slots return
    // lists. Passing the bus through this function makes it run before the registration is
    // constructed.
    qDBusRegisterMetaType<FakeListedUnit>();
    qDBusRegisterMetaType<QList<FakeListedUnit>>();
    qDBusRegisterMetaType<FakeUnitProcess>();
    qDBusRegisterMetaType<QList<FakeUnitProcess>>();
    return bus;
}

// Escapes each UTF-8 byte other than an ASCII letter or digit as an underscore and two hex digits:
// "app-a.scope" becomes "app_2da_2escope".
QDBusObjectPath unitPath(const QString& name)
{
    QString escaped;
    for (const char byte : name.toUtf8()) {
        // The limit of 0x80 is needed because QChar also counts Latin-1 bytes such as 0xe9 as
        // letters.
        if (QChar::isLetterOrNumber(uchar(byte)) && uchar(byte) < 0x80)
            escaped += QLatin1Char(byte);
        else
            escaped += u'_' + QString::number(uchar(byte), 16).rightJustified(2, u'0');
    }
    return QDBusObjectPath(u"/org/freedesktop/systemd1/unit/"_s + escaped);
}

} // namespace

FakeSystemdManager::FakeSystemdManager(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(withUnitTypes(bus), QStringLiteral("org.freedesktop.systemd1"),
          QStringLiteral("/org/freedesktop/systemd1"), this, QDBusConnection::ExportScriptableSlots)
{
}

void FakeSystemdManager::KillUnit(const QString& unit, const QString& whom, int signalNumber)
{
    // Recorded before the refusal, so refused calls show up in the list too.
    kills.append({unit, whom, signalNumber});
    if (killUnitRefusal)
        sendErrorReply(QDBusError::AccessDenied, *killUnitRefusal);
}

void FakeSystemdManager::addUnit(const QString& name, const QList<uint>& pids)
{
    // Keeps names unique. Replacing a loaded unit announces UnitRemoved and then UnitNew.
    removeUnit(name);
    units.append({name, pids});
    announce("UnitNew", name);
}

void FakeSystemdManager::removeUnit(const QString& name)
{
    const auto unit
        = std::find_if(units.begin(), units.end(), [&](const Unit& known) { return known.name == name; });
    if (unit == units.end())
        return;
    // Erased before the announcement, so a client that asks in response no longer finds the unit.
    units.erase(unit);
    announce("UnitRemoved", name);
}

void FakeSystemdManager::announce(const char* signalName, const QString& unit)
{
    if (subscribed.isEmpty())
        return;
    // One broadcast signal serves all subscribers, so it is not repeated for each of them.
    QDBusMessage signal = QDBusMessage::createSignal(
        registration.path(), QStringLiteral("org.freedesktop.systemd1.Manager"), QLatin1String(signalName));
    signal << unit << QVariant::fromValue(unitPath(unit));
    registration.bus().send(signal);
}

QList<FakeListedUnit> FakeSystemdManager::ListUnitsByPatterns(
    const QStringList& states, const QStringList& patterns)
{
    const auto matches = [&](const QString& name) {
        return patterns.isEmpty()
            || std::any_of(patterns.begin(), patterns.end(), [&](const QString& pattern) {
                   // The converted wildcard is anchored and must match the whole name:
                   // "app-*.scope" takes "app-a.scope" but not "my-app-a.scope".
                   return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                       .match(name)
                       .hasMatch();
               });
    };
    QList<FakeListedUnit> listed;
    // Each loaded unit counts as active, so a state filter without "active" can match nothing. An
    // empty filter lets all states through.
    if (!states.isEmpty() && !states.contains(u"active"_s))
        return listed;
    for (const Unit& unit : std::as_const(units)) {
        if (matches(unit.name))
            listed.append({unit.name, unit.name, u"loaded"_s, u"active"_s, u"running"_s, QString(),
                unitPath(unit.name), 0, QString(), QDBusObjectPath(u"/"_s)});
    }
    return listed;
}

QList<FakeUnitProcess> FakeSystemdManager::GetUnitProcesses(const QString& name)
{
    const auto unit
        = std::find_if(units.cbegin(), units.cend(), [&](const Unit& known) { return known.name == name; });
    if (unit == units.cend()) {
        // The error is the reply; QtDBus then drops the empty list returned after it.
        sendErrorReply(u"org.freedesktop.systemd1.NoSuchUnit"_s, u"Unit %1 not loaded."_s.arg(name));
        return {};
    }
    QList<FakeUnitProcess> processes;
    for (const uint pid : unit->pids)
        processes.append({u"/app.slice/"_s + name, pid, u"app"_s});
    return processes;
}

void FakeSystemdManager::Subscribe()
{
    // A client that subscribes twice is listed twice and has to unsubscribe twice.
    subscribed.append(message().service());
}

void FakeSystemdManager::Unsubscribe()
{
    subscribed.removeOne(message().service());
}
