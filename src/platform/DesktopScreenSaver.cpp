/*
 * Starts the desktop's screen saver by trying a fixed list of services in order, and asks the same
 * list whether one is active. Starting is asynchronous: the handler of a failed reply asks the
 * next service, and the callback hears only the final outcome. The state query blocks instead and
 * takes the first usable answer.
 */
#include "platform/DesktopScreenSaver.h"

#include "platform/BusQuery.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusPendingCallWatcher>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using BusNames::freedesktopScreenSaver;
using BusNames::gnomeScreenSaver;

// GNOME first: its freedesktop name only proxies inhibitions and cannot start anything.
const std::array screenSavers {gnomeScreenSaver, freedesktopScreenSaver};

const QString setActive = QStringLiteral("SetActive");

// Nobody owns the name: the desktop has no such screen saver.
bool isMissing(const QDBusError& error)
{
    // The second error is compared by name because QDBusError has no type for it.
    return error.type() == QDBusError::ServiceUnknown
        || error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// Asks the screen saver at `index` and, when it cannot start, the next; the last one's refusal
// is the outcome.
void ask(const QDBusConnection& bus, std::size_t index, DesktopScreenSaver::Started started)
{
    const BusQuery::Target& screenSaver = screenSavers.at(index);
    // Each service may take up to `timeoutMs`, so if both hang the outcome comes after about 600
    // ms.
    auto* watcher = new QDBusPendingCallWatcher(BusQuery::asyncCall(bus, screenSaver, setActive, {true}));
    // The handler captures copies and no `this`, so a pending request survives the
    // DesktopScreenSaver that began it. Whatever `started` refers to must live as long.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
        [bus, index, started = std::move(started), service = screenSaver.service](
            QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (!finished->isError()) {
                started(std::nullopt);
                return;
            }
            const QDBusError error = finished->error();
            qCDebug(lcPlatform).noquote()
                << service << "SetActive failed:" << error.name() << error.message();
            // With two entries, a failure at index 0 asks index 1, and a failure at index 1 is
            // reported.
            if (index + 1 < screenSavers.size())
                ask(bus, index + 1, started);
            else if (isMissing(error))
                started(u"die Arbeitsumgebung hat keinen Bildschirmschoner"_s);
            else
                started(error.message());
        });
}

} // namespace

DesktopScreenSaver::DesktopScreenSaver(QDBusConnection bus)
    : sessionBus(std::move(bus))
{
}

bool DesktopScreenSaver::isRunning() const
{
    for (const BusQuery::Target& screenSaver : screenSavers) {
        const auto active = BusQuery::firstResult(sessionBus, screenSaver, QStringLiteral("GetActive"));
        // A plain false also ends the search; the next service is asked only when this one gives
        // no bool.
        if (active && active->typeId() == QMetaType::Bool)
            return active->toBool();
    }
    return false;
}

void DesktopScreenSaver::start(Started started)
{
    if (!sessionBus.isConnected()) {
        // Queued so that the callback does not run inside `start`, just as with a real reply.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [started] { started(u"kein Sitzungsbus"_s); },
            Qt::QueuedConnection);
        return;
    }
    ask(sessionBus, 0, std::move(started));
}
