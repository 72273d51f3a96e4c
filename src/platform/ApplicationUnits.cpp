/*
 * Keeps a list of the applications running in the systemd user manager's app units, each with one
 * main process and its candidate desktop ids. While watching is on, the manager's signals about
 * such units set off a fresh read. A read runs in two asynchronous steps: one call lists the
 * units, then one call per unit fetches its process IDs, and the last answer replaces the list and
 * emits `changed`. Every read takes a new number from `m_generation`, so an overtaken read ends
 * without publishing. The parser of unit names also serves as the filter that decides which units
 * count.
 */
#include "platform/ApplicationUnits.h"

#include "platform/BusNames.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QRegularExpression>

#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString& service = BusNames::systemd.service;
const QString& path = BusNames::systemd.path;
const QString& manager = BusNames::systemd.interface;

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, manager, method);
}

// The answer's one structured value; absent for an error.
std::optional<QDBusArgument> firstArgument(const QDBusPendingCall& call)
{
    const QDBusMessage reply = call.reply();
    // Qt hands over arrays and structures as an undecoded QDBusArgument, so an answer holding only
    // a plain value is refused here too.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !reply.arguments().first().canConvert<QDBusArgument>()) {
        qCDebug(lcPlatform).noquote()
            << "systemd's user manager gave no answer:" << reply.errorName() << reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments().first().value<QDBusArgument>();
}

// systemd escapes every byte outside [A-Za-z0-9:_.] of a name part as \xNN.
QString unescaped(const QString& part)
{
    static const QRegularExpression escape(u"\\\\x([0-9a-fA-F]{2})"_s);
    // The bytes are gathered first and decoded once at the end, because one character may span
    // several escapes: `\xc3\xa4` is a single "ä", which decoding escape by escape would break.
    QByteArray bytes;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : escape.globalMatch(part)) {
        bytes += part.mid(done, match.capturedStart() - done).toUtf8();
        bytes += char(match.captured(1).toInt(nullptr, 16));
        done = match.capturedEnd();
    }
    bytes += part.mid(done).toUtf8();
    return QString::fromUtf8(bytes);
}

// The process of a unit that started the others: its parent lies outside the unit. Among
// several, the lowest ID; where the parents cannot be read, the first the manager lists.
qint32 mainProcess(const QList<qint32>& pids)
{
    std::optional<qint32> main;
    for (const qint32 pid : pids) {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid …": the name may hold spaces and brackets, so read after the last ')'.
        const QByteArray line = stat.readAll();
        // For "42 (my app) S 7 …" this leaves "S", "7", …, so the parent's ID is at index 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
        bool isNumber = false;
        const qint32 parent = fields.size() > 1 ? fields.at(1).toInt(&isNumber) : 0;
        // With the processes 50, 40 and 60 and the parents 40, 1 and 40, only 40 has a parent
        // outside the unit and is chosen.
        if (isNumber && !pids.contains(parent) && (!main || pid < *main))
            main = pid;
    }
    return main.value_or(pids.isEmpty() ? 0 : pids.first());
}

} // namespace

ApplicationUnits::ApplicationUnits(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(sessionBus))
{
}

QStringList ApplicationUnits::desktopIds(const QString& unitName)
{
    // The lazy group still takes in inner dashes, since a scope's last part may hold none:
    // "app-gnome-org.foo-123.scope" gives "gnome-org.foo". For a service, the part from "@" on is
    // optional and is cut off.
    static const QRegularExpression form(u"^app-(.+?)(?:-[^-]+\\.scope|(?:@[^@]*)?\\.service)$"_s);
    const QRegularExpressionMatch match = form.match(unitName);
    if (!match.hasMatch())
        return {};
    // "[<launcher>-]<id>": the id's own dashes are escaped, but not by every launcher, so every
    // tail after a dash is a candidate, the longest first.
    const QString middle = match.captured(1);
    // "gnome-org.foo" yields "gnome-org.foo.desktop", then "org.foo.desktop". Cutting comes before
    // unescaping, so a dash written as `\x2d` never becomes a cutting point.
    QStringList ids {unescaped(middle) + u".desktop"_s};
    for (qsizetype dash = middle.indexOf(u'-'); dash >= 0; dash = middle.indexOf(u'-', dash + 1))
        ids.append(unescaped(middle.mid(dash + 1)) + u".desktop"_s);
    // A name part that ends in a dash leaves an empty tail, which is no id.
    ids.removeAll(u".desktop"_s);
    return ids;
}

void ApplicationUnits::setWatching(bool watching)
{
    // Repeated calls with the same value stop here, which keeps Subscribe and Unsubscribe in
    // pairs.
    if (watching == m_watching)
        return;
    m_watching = watching;
    if (watching) {
        // The signals are connected before the first read, so a unit that comes while that read is
        // under way starts another one.
        connectSignal("UnitNew", SLOT(unitCameOrWent(QString)));
        connectSignal("UnitRemoved", SLOT(unitCameOrWent(QString)));
        connectSignal("JobRemoved", SLOT(jobRemoved(uint, QDBusObjectPath, QString, QString)));
        m_bus.asyncCall(managerCall(u"Subscribe"_s));
        read();
    } else {
        disconnectSignal("UnitNew", SLOT(unitCameOrWent(QString)));
        disconnectSignal("UnitRemoved", SLOT(unitCameOrWent(QString)));
        disconnectSignal("JobRemoved", SLOT(jobRemoved(uint, QDBusObjectPath, QString, QString)));
        m_bus.asyncCall(managerCall(u"Unsubscribe"_s));
        // Makes the answers still on their way outdated. The list last read stays as it is, and
        // `changed` is not emitted.
        ++m_generation;
    }
}

void ApplicationUnits::connectSignal(const char* name, const char* slot)
{
    m_bus.connect(service, path, manager, QLatin1String(name), this, slot);
}

void ApplicationUnits::disconnectSignal(const char* name, const char* slot)
{
    m_bus.disconnect(service, path, manager, QLatin1String(name), this, slot);
}

void ApplicationUnits::unitCameOrWent(const QString& unitName)
{
    if (m_watching && !desktopIds(unitName).isEmpty())
        read();
}

// A service's process starts when its start job ends, after the unit has come.
void ApplicationUnits::jobRemoved(uint, const QDBusObjectPath&, const QString& unitName, const QString&)
{
    // The job's result is not looked at: a failed job leads to a read as well.
    unitCameOrWent(unitName);
}

void ApplicationUnits::read()
{
    const quint64 generation = ++m_generation;
    QDBusMessage list = managerCall(u"ListUnitsByPatterns"_s);
    list << QStringList {u"active"_s} << QStringList {u"app-*.scope"_s, u"app-*.service"_s};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            // Either a newer read will publish instead, or watching has ended.
            if (generation != m_generation)
                return;
            QStringList unitNames;
            if (const std::optional<QDBusArgument> reply = firstArgument(*call)) {
                // a(ssssssouso): name, description, load, active and sub state, followed, path, job.
                const QDBusArgument& units = *reply;
                // The values must be taken in exactly the order of the signature, even those not
                // used here.
                units.beginArray();
                while (!units.atEnd()) {
                    QString name, description, load, active, sub, followed, jobType;
                    QDBusObjectPath unitPath, jobPath;
                    uint jobId = 0;
                    units.beginStructure();
                    units >> name >> description >> load >> active >> sub >> followed >> unitPath >> jobId
                        >> jobType >> jobPath;
                    units.endStructure();
                    if (!desktopIds(name).isEmpty())
                        unitNames.append(name);
                }
                units.endArray();
            }
            // After an error the names are empty, so an empty list is published instead of keeping
            // the old one.
            readProcesses(generation, unitNames);
        });
}

// One question per unit, all at once; the list is published when the last answer is in.
void ApplicationUnits::readProcesses(quint64 generation, const QStringList& unitNames)
{
    // With no calls to wait for, no answer would ever trigger the publishing.
    if (unitNames.isEmpty()) {
        publish({});
        return;
    }
    // Both objects are shared by the callbacks, which run after this method has returned. Each
    // unit has its place from the start, so the manager's order holds whichever answer comes
    // first.
    auto units = std::make_shared<QList<Unit>>();
    auto outstanding = std::make_shared<qsizetype>(unitNames.size());
    for (const QString& name : unitNames)
        units->append({name, {}});
    for (qsizetype index = 0; index < unitNames.size(); ++index) {
        QDBusMessage processes = managerCall(u"GetUnitProcesses"_s);
        processes << unitNames.at(index);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(processes), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, units, outstanding, index](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (const std::optional<QDBusArgument> reply = firstArgument(*call)) {
                    // a(sus): control group, process ID, command line.
                    const QDBusArgument& processList = *reply;
                    processList.beginArray();
                    while (!processList.atEnd()) {
                        QString group, commandLine;
                        uint pid = 0;
                        processList.beginStructure();
                        processList >> group >> pid >> commandLine;
                        processList.endStructure();
                        // The bus delivers an unsigned number; one beyond the range of qint32
                        // would turn negative in the conversion.
                        if (pid > 0 && pid <= uint(std::numeric_limits<qint32>::max()))
                            (*units)[index].pids.append(qint32(pid));
                    }
                    processList.endArray();
                }
                // Failed answers are counted too, so one unit that has just gone cannot hold up
                // the rest; it keeps an empty process list.
                if (--*outstanding == 0 && generation == m_generation)
                    publish(*units);
            });
    }
}

void ApplicationUnits::publish(const QList<Unit>& units)
{
    const auto ownPid = qint32(QCoreApplication::applicationPid());
    m_applications.clear();
    for (const Unit& unit : units) {
        // Units without processes are left out, so `mainProcess` never gets an empty list here.
        if (unit.pids.isEmpty() || unit.pids.contains(ownPid))
            continue;
        m_applications.append({mainProcess(unit.pids), desktopIds(unit.name)});
    }
    // Emitted after every completed read, even when the list is the same as before.
    emit changed();
}
