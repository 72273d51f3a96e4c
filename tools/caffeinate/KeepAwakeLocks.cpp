/*
 * Asks logind and the desktop for inhibitions without blocking and remembers what is needed to
 * undo each one granted. take() sends the requests; each reply adds either a descriptor to
 * logindLocks or a ready-made call to desktopReleases, and release() empties both. Because replies
 * can arrive after release(), the shared released flag makes the reply handlers give a late grant
 * straight back. Desktop requests go through a list of routes, tried one after the other until one
 * answers without an error.
 */
#include "KeepAwakeLocks.h"

#include "Invocation.h"
#include "ToolOutput.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <fcntl.h>

namespace {

const QString who = QStringLiteral("Kavenluft");
const QString why = QStringLiteral("caffeinate hält den Rechner wach");

// Portal flag bits and the older interfaces that stand in where the portal is missing.
constexpr uint portalSuspend = 4;
constexpr uint portalIdle = 8;
constexpr uint gnomeInhibitSuspend = 4;
// Limits each blocking release call, so a desktop that no longer answers cannot hold up the end of
// the tool for long.
constexpr int releaseTimeoutMs = 1000;
constexpr qint64 defaultUserActivitySeconds = 5;
constexpr int userActivityRepeatMs = 30 * 1000;
// Caps the time before it is turned into milliseconds: a -t value near the 64-bit limit would
// overflow when multiplied by 1000. The product, 3,153,600,000, exceeds a 32-bit int, hence the
// qint64 factor.
constexpr qint64 maxUserActivitySeconds = qint64(100) * 365 * 24 * 3600;

void reportNotTaken(const QString& lockName, const QString& reason)
{
    ToolOutput::printLine(QStringLiteral("caffeinate: Sperre »%1« nicht genommen: %2").arg(lockName, reason));
}

QString busProblem(const QDBusConnection& bus, const QString& busName)
{
    return QStringLiteral("kein %1 (%2)").arg(busName, bus.lastError().message());
}

// Desktops that hand out a cookie take it back with a method of their own.
std::function<QDBusMessage(const QDBusMessage&)> cookieRelease(
    const BusNames::Object& object, const QString& method)
{
    // Object and method are captured by value, since the closure runs when the reply arrives, long
    // after this function has returned. The first reply argument, the cookie, is handed back
    // unchanged.
    return [=](const QDBusMessage& reply) {
        return ToolDBus::methodCall(object, method, {reply.arguments().value(0)});
    };
}

QDBusMessage portalInhibit(uint flags)
{
    return ToolDBus::methodCall(BusNames::portalInhibit, QStringLiteral("Inhibit"),
        {QString(), flags, QVariantMap {{QStringLiteral("reason"), why}}});
}

// The portal answers with the object path of a request; the inhibition lasts until Close is called
// on that object, so the path from the reply becomes the path of the release call.
QDBusMessage portalRequestClose(const QDBusMessage& reply)
{
    const QString handle = qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    return ToolDBus::methodCall(
        BusNames::portalInhibit.service, handle, BusNames::portalRequestInterface, QStringLiteral("Close"));
}

} // namespace

KeepAwakeLocks::KeepAwakeLocks(const QDBusConnection& system, const QDBusConnection& session, QObject* parent)
    : QObject(parent)
    , systemBus(system)
    , sessionBus(session)
{
}

KeepAwakeLocks::~KeepAwakeLocks()
{
    // Does nothing when release() was already called explicitly.
    release();
}

void KeepAwakeLocks::take(const Invocation& invocation)
{
    // logind and the desktop are asked independently, so either may refuse while the other's lock
    // stays. The order of the routes is the order of preference: a later one is sent only after
    // the one before it has failed.
    if (invocation.holds(u'i')) {
        inhibitLogind(QStringLiteral("idle"), QStringLiteral("Leerlauf (logind)"));
        inhibitDesktop(QStringLiteral("Ruhezustand (Arbeitsumgebung)"),
            {{BusNames::portalInhibit.interface, portalInhibit(portalSuspend), portalRequestClose},
                {BusNames::gnomeSessionManager.service,
                    ToolDBus::methodCall(BusNames::gnomeSessionManager, QStringLiteral("Inhibit"),
                        {who, 0u, why, gnomeInhibitSuspend}),
                    cookieRelease(BusNames::gnomeSessionManager, QStringLiteral("Uninhibit"))},
                // The power manager's inhibition stops its automatic suspend only; the screen may still
                // blank.
                {BusNames::powerManagement.service,
                    ToolDBus::methodCall(BusNames::powerManagement, QStringLiteral("Inhibit"), {who, why}),
                    cookieRelease(BusNames::powerManagement, QStringLiteral("UnInhibit"))}});
    }
    if (invocation.holds(u's'))
        inhibitLogind(QStringLiteral("sleep"), QStringLiteral("Ruhezustand (logind)"));
    // Keeps the screen on through the desktop alone; logind is not asked for this flag.
    if (invocation.holds(u'd')) {
        inhibitDesktop(QStringLiteral("Bildschirm (Arbeitsumgebung)"),
            {{BusNames::portalInhibit.interface, portalInhibit(portalIdle), portalRequestClose},
                {BusNames::freedesktopScreenSaver.service,
                    ToolDBus::methodCall(
                        BusNames::freedesktopScreenSaver, QStringLiteral("Inhibit"), {who, why}),
                    cookieRelease(BusNames::freedesktopScreenSaver, QStringLiteral("UnInhibit"))}});
    }
    // -m: Linux has no disk idle inhibitor; the flag is accepted and holds nothing.
    if (invocation.flags.contains(u'u'))
        simulateUserActivity(invocation.seconds.value_or(defaultUserActivitySeconds));
}

void KeepAwakeLocks::release()
{
    if (released)
        return;
    // Set before anything is given back, so that a reply handled from here on undoes its grant and
    // adds nothing to the lists.
    released = true;
    if (userActivityTimer)
        userActivityTimer->stop();
    // Sent blocking because the process may end right after, before an event loop could deliver
    // anything. With one inhibition for -i and one for -d, this waits at most two seconds.
    for (const QDBusMessage& releaseCall : std::as_const(desktopReleases))
        sessionBus.call(releaseCall, QDBus::Block, releaseTimeoutMs);
    desktopReleases.clear();
    // logind ends an inhibitor when its descriptor is closed, which happens here as the last
    // copies go.
    logindLocks.clear();
}

// Takes one logind inhibitor. The answer carries a file descriptor, and the lock lasts as long as
// that stays open, so keeping it in logindLocks is what holds the lock.
void KeepAwakeLocks::inhibitLogind(const QString& what, const QString& lockName)
{
    if (!systemBus.isConnected()) {
        reportNotTaken(lockName, busProblem(systemBus, QStringLiteral("Systembus")));
        return;
    }
    const QDBusMessage request = ToolDBus::methodCall(
        BusNames::logind, QStringLiteral("Inhibit"), {what, who, why, QStringLiteral("block")});
    // As a child of this object the watcher is also freed if no reply comes before the end;
    // otherwise the handler disposes of it, with deleteLater because it is still emitting.
    auto* watcher = new QDBusPendingCallWatcher(systemBus.asyncCall(request), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, lockName] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            reportNotTaken(lockName,
                QStringLiteral("%1 lehnt ab (%2)").arg(BusNames::logind.service, reply.error().message()));
            return;
        }
        // Not storing the descriptor is enough to give the lock back: it closes with the reply.
        if (released)
            return;
        const QDBusUnixFileDescriptor lock = reply.value();
        // A utility must not inherit the lock, or it would outlive this tool.
        ::fcntl(lock.fileDescriptor(), F_SETFD, FD_CLOEXEC);
        logindLocks.append(lock);
    });
}

// Tries the first route and, on an error reply, calls itself with the remaining ones. The list
// gets shorter each time, which ends the recursion; tried grows along with it and supplies the
// names for the one message printed when all have failed. routes must not be empty.
void KeepAwakeLocks::inhibitDesktop(const QString& lockName, QList<DesktopRoute> routes, QStringList tried)
{
    if (!sessionBus.isConnected()) {
        reportNotTaken(lockName, busProblem(sessionBus, QStringLiteral("Sitzungsbus")));
        return;
    }
    const DesktopRoute route = routes.takeFirst();
    tried.append(route.name);
    auto* watcher = new QDBusPendingCallWatcher(sessionBus.asyncCall(route.request), this);
    // Everything is copied into the handler, because route, routes and tried are locals that are
    // gone when the reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [=, this] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (!routes.isEmpty()) {
                inhibitDesktop(lockName, routes, tried);
                return;
            }
            reportNotTaken(lockName,
                QStringLiteral("auf dem Sitzungsbus fehlt %1 (%2)")
                    .arg(tried.join(QStringLiteral(", ")), reply.errorMessage()));
            return;
        }
        // Only the route that was granted knows how to read its own reply, whether a cookie or a
        // request path.
        const QDBusMessage releaseCall = route.releaseCall(reply);
        if (released)
            sessionBus.call(releaseCall, QDBus::Block, releaseTimeoutMs);
        else
            desktopReleases.append(releaseCall);
    });
}

// Reports user activity now and then every 30 seconds until the given time is over. Nothing is
// held by this, so release() only has to stop the timer.
void KeepAwakeLocks::simulateUserActivity(qint64 seconds)
{
    const QDBusMessage poke
        = ToolDBus::methodCall(BusNames::freedesktopScreenSaver, QStringLiteral("SimulateUserActivity"));
    const QString lockName = QStringLiteral("Nutzeraktivität");
    if (!sessionBus.isConnected()) {
        reportNotTaken(lockName, busProblem(sessionBus, QStringLiteral("Sitzungsbus")));
        return;
    }
    // Declared once now and again while the time lasts, since desktops only reset their idle clock.
    const QDeadlineTimer until(std::min(seconds, maxUserActivitySeconds) * 1000);
    // The deadline is fixed before the first call and copied in, so each run measures against the
    // same end.
    auto send = [this, poke, lockName, until] {
        auto* watcher = new QDBusPendingCallWatcher(sessionBus.asyncCall(poke), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, lockName] {
            watcher->deleteLater();
            // Several calls can be under way at once; the flag lets only the first error print its
            // line.
            if (watcher->isError() && !userActivityRefused) {
                userActivityRefused = true;
                userActivityTimer->stop();
                reportNotTaken(lockName,
                    QStringLiteral("auf dem Sitzungsbus fehlt org.freedesktop.ScreenSaver (%1)")
                        .arg(watcher->error().message()));
            }
        });
        // Stops when the next tick would fall after the deadline. The default 5 seconds give a
        // single call; 100 seconds give four, at about 0, 30, 60 and 90, the last with 10 seconds
        // left.
        if (until.remainingTime() < userActivityRepeatMs)
            userActivityTimer->stop();
    };
    // The timer must exist and be running before the first send(), which may already stop it;
    // started afterwards, it would go on after a short time had run out.
    userActivityTimer = new QTimer(this);
    userActivityTimer->setInterval(userActivityRepeatMs);
    connect(userActivityTimer, &QTimer::timeout, this, send);
    userActivityTimer->start();
    send();
}
