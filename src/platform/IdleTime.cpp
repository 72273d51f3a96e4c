/*
 * Asks up to three sources for the idle time and returns the first number it gets: the X server
 * directly, then two services on the session bus. Each source yields an optional, which keeps "no
 * answer" apart from a true idle time of zero. Nothing is cached, so each call asks again and may
 * block on the bus.
 */
#include "platform/IdleTime.h"

#include "platform/BusQuery.h"
#include "platform/Logging.h"

#include <QGuiApplication>

#include <memory>
#include <optional>
#include <utility>

// Last: Xlib's macros (Bool, None, Status …) would collide with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using BusNames::freedesktopScreenSaver;
using BusNames::mutterIdleMonitor;

double fromMilliseconds(qulonglong milliseconds)
{
    // Converted before dividing to keep the fraction: 1500 gives 1.5, where integer division would
    // give 1.
    return static_cast<double>(milliseconds) / 1000.0;
}

// The display belongs to Qt's xcb connection; it is looked up on every call so that it is
// never used after the application has closed it.
std::optional<double> x11IdleSeconds()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        qCDebug(lcPlatform) << "no idle time from X11: the server has no screen-saver extension";
        return std::nullopt;
    }
    // XFree releases the structure on every return below; a failed allocation leaves the pointer
    // null and is caught by the next test.
    const std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!info || !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info.get())) {
        qCDebug(lcPlatform) << "no idle time from X11: the screen-saver query failed";
        return std::nullopt;
    }
    return fromMilliseconds(info->idle);
}

std::optional<double> busIdleSeconds(
    const QDBusConnection& bus, const BusQuery::Target& target, const QString& method)
{
    const auto milliseconds = BusQuery::firstResult(bus, target, method);
    bool isNumber = false;
    // `isNumber` stays false without a reply, so both failures leave through the same exit. The
    // conversion accepts 32-bit and 64-bit integers alike.
    const qulonglong value = milliseconds ? milliseconds->toULongLong(&isNumber) : 0;
    if (!isNumber) {
        if (milliseconds)
            qCDebug(lcPlatform).noquote()
                << target.service << method << "answered no number:" << *milliseconds;
        return std::nullopt;
    }
    return fromMilliseconds(value);
}

} // namespace

IdleTime::IdleTime(QDBusConnection bus)
    : sessionBus(std::move(bus))
{
}

double IdleTime::seconds() const
{
    // Tests whether a value is present, not whether it is nonzero: 0 seconds right after a key
    // press is returned and does not fall through to the bus.
    if (const auto seconds = x11IdleSeconds())
        return *seconds;
    if (const auto seconds = busIdleSeconds(sessionBus, mutterIdleMonitor, QStringLiteral("GetIdletime")))
        return *seconds;
    if (const auto seconds
        = busIdleSeconds(sessionBus, freedesktopScreenSaver, QStringLiteral("GetSessionIdleTime")))
        return *seconds;
    return 0;
}
