#include "platform/DesktopScreenSaver.h"

#include "platform/BusQuery.h"
#include "platform/Logging.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>

#include <array>
#include <utility>

namespace {

using BusNames::freedesktopScreenSaver;
using BusNames::gnomeScreenSaver;

// GNOME first: its freedesktop name only proxies inhibitions and cannot start anything.
const std::array screenSavers {gnomeScreenSaver, freedesktopScreenSaver};

const QString setActive = QStringLiteral("SetActive");

} // namespace

DesktopScreenSaver::DesktopScreenSaver(QDBusConnection bus)
    : sessionBus(std::move(bus))
{
}

bool DesktopScreenSaver::isRunning() const
{
    for (const BusQuery::Target& screenSaver : screenSavers) {
        const auto active = BusQuery::firstResult(sessionBus, screenSaver, QStringLiteral("GetActive"));
        if (active && active->typeId() == QMetaType::Bool)
            return active->toBool();
    }
    return false;
}

void DesktopScreenSaver::start()
{
    if (!sessionBus.isConnected()) {
        qCDebug(lcPlatform) << "no screen saver started: no session bus";
        return;
    }
    auto* watcher
        = new QDBusPendingCallWatcher(BusQuery::asyncCall(sessionBus, gnomeScreenSaver, setActive, {true}));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [bus = sessionBus](QDBusPendingCallWatcher* finished) {
            if (finished->isError()) {
                qCDebug(lcPlatform).noquote()
                    << gnomeScreenSaver.service << "SetActive failed:" << finished->error().name()
                    << finished->error().message();
                BusQuery::send(bus, freedesktopScreenSaver, setActive, {true});
            }
            finished->deleteLater();
        });
}
