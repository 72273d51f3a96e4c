/*
 * Keeps the live inhibitions in a map from cookie to caller, while plain counters record calls
 * whether or not they changed anything. An inhibition leaves the map by UnInhibit with its cookie,
 * or when the bus watcher reports that its owner's connection is gone. The GNOME variant runs the
 * same code and differs in the name, path and interface it is served under.
 */
#include "FakeScreenSaver.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <utility>

FakeScreenSaver::FakeScreenSaver(QDBusConnection bus, QObject* parent)
    : FakeScreenSaver(bus, QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), parent)
{
}

FakeScreenSaver::FakeScreenSaver(QDBusConnection bus, QString serviceName, QString path, QObject* parent)
    : QObject(parent)
    , clients(new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration, this))
    , registration(bus, std::move(serviceName), std::move(path), this, QDBusConnection::ExportScriptableSlots)
{
    connect(clients, &QDBusServiceWatcher::serviceUnregistered, this, &FakeScreenSaver::dropClient);
}

uint FakeScreenSaver::Inhibit(const QString& application, const QString& reason)
{
    ++inhibitCount;
    const QString owner = message().service();
    // One watch per client is enough, however many inhibitions it holds.
    if (!clients->watchedServices().contains(owner))
        clients->addWatchedService(owner);
    // Cookies are not reused: after 1 and 2, giving back 1 still makes the next one 3.
    const uint cookie = nextCookie++;
    active.insert(cookie, {application, reason, owner});
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    ++unInhibitCount;
    // An unknown cookie removes nothing and brings no error, yet the call is counted.
    active.remove(cookie);
}

void FakeScreenSaver::SimulateUserActivity()
{
    ++userActivityCount;
}

bool FakeScreenSaver::GetActive()
{
    return screenSaverActive;
}

bool FakeScreenSaver::SetActive(bool activate)
{
    setActives.append(activate);
    screenSaverActive = activate;
    return true;
}

void FakeScreenSaver::dropClient(const QString& owner)
{
    active.removeIf([&](QMap<uint, Inhibition>::iterator entry) { return entry.value().owner == owner; });
    clients->removeWatchedService(owner);
}

FakeGnomeScreenSaver::FakeGnomeScreenSaver(QDBusConnection bus, QObject* parent)
    : FakeScreenSaver(
        bus, QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"), parent)
{
}
