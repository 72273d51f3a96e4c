/*
 * Merges two sources of running applications, the user manager's units and the X11 client list,
 * into one list with one row per process. A change in either source leads to collect, which
 * rebuilds the whole list, looks up desktop entries for names and icons, and publishes the result.
 * Nothing is published until watching is on and the units have answered since it was last switched
 * on.
 */
#include "platform/RunningApplications.h"

#include "System.h"
#include "platform/DesktopEntry.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The first of the ids that has an entry; absent when none has.
std::optional<DesktopEntry> firstEntry(const QStringList& desktopIds)
{
    for (const QString& id : desktopIds) {
        if (std::optional<DesktopEntry> entry = desktopEntry(id))
            return entry;
    }
    return std::nullopt;
}

} // namespace

DesktopApplications::DesktopApplications(QDBusConnection sessionBus, QObject* parent)
    : RunningApplications(parent)
    , m_units(std::move(sessionBus))
{
    // An answer from the units is what opens the gate in collect; X11 changes that come earlier
    // are dropped there, and the clients are read afresh once it opens.
    connect(&m_units, &ApplicationUnits::changed, this, [this] {
        m_unitsRead = true;
        collect();
    });
    connect(&m_clients, &X11Clients::changed, this, &DesktopApplications::collect);
}

// The list is first published once the manager has answered, so it does not flicker in.
void DesktopApplications::setWatching(bool watching)
{
    if (watching == m_watching)
        return;
    // Both flags are set before the sources are told, because X11Clients may emit changed from
    // within its own setWatching and so enter collect.
    m_watching = watching;
    m_unitsRead = false;
    m_units.setWatching(watching);
    m_clients.setWatching(watching);
}

void DesktopApplications::collect()
{
    if (!m_watching || !m_unitsRead)
        return;
    struct Candidate {
        qint32 pid;
        QStringList desktopIds;
    };
    QList<Candidate> candidates;
    // Units go first, and the first listed candidate for a process wins: if pid 4120 is both a
    // unit and an X11 client, the row comes from the unit's desktop ids.
    for (const ApplicationUnits::Application& unit : m_units.applications())
        candidates.append({unit.pid, unit.desktopIds});
    for (const X11Clients::Client& client : m_clients.clients())
        candidates.append({client.pid, client.desktopIds});

    const auto ownPid = qint32(QCoreApplication::applicationPid());
    QList<RunningApplication> applications;
    QHash<qint32, QString> entryNames;
    for (const Candidate& candidate : std::as_const(candidates)) {
        const bool listed = std::any_of(applications.cbegin(), applications.cend(),
            [&](const RunningApplication& application) { return application.pid == candidate.pid; });
        if (listed || candidate.pid == ownPid)
            continue;
        const std::optional<DesktopEntry> entry = firstEntry(candidate.desktopIds);
        // An entry that is not to be shown hides the process, while a process with no entry at all
        // stays and goes by its process name.
        if (entry && !entry->isShown)
            continue;
        // Only names from desktop entries are kept here, so applicationName gives no answer for a
        // row that shows a process name.
        if (entry)
            entryNames.insert(candidate.pid, entry->name);
        applications.append({candidate.pid,
            entry ? entry->name : ProcessLookup::processName(candidate.pid).value_or(QString()),
            entry ? entry->icon : QString()});
    }
    // List and names are replaced together before the signal, so a listener that reads them back
    // finds both from the same pass.
    m_applications = applications;
    m_entryNames = entryNames;
    emit applicationsChanged();
}

std::optional<QString> DesktopApplications::applicationName(qint32 pid) const
{
    const auto name = m_entryNames.constFind(pid);
    return name == m_entryNames.cend() ? std::nullopt : std::optional(*name);
}
