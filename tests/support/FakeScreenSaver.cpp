#include "FakeScreenSaver.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString objectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
}

FakeScreenSaver::FakeScreenSaver(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , bus(bus)
    , clients(new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(clients, &QDBusServiceWatcher::serviceUnregistered, this, &FakeScreenSaver::dropClient);
    registered = bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)
        && bus.registerService(service);
}

FakeScreenSaver::~FakeScreenSaver()
{
    bus.unregisterService(service);
    bus.unregisterObject(objectPath);
}

uint FakeScreenSaver::Inhibit(const QString &application, const QString &reason)
{
    ++inhibitCount;
    const QString owner = message().service();
    if (!clients->watchedServices().contains(owner))
        clients->addWatchedService(owner);
    const uint cookie = nextCookie++;
    active.insert(cookie, {application, reason, owner});
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    ++unInhibitCount;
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
    screenSaverActive = activate;
    return true;
}

void FakeScreenSaver::dropClient(const QString &owner)
{
    active.removeIf([&](QMap<uint, Inhibition>::iterator entry) { return entry.value().owner == owner; });
    clients->removeWatchedService(owner);
}
