#pragma once

#include "platform/BusNames.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Short synchronous questions to services on a bus. They run on the main thread, so they
// must never hold it for long: a dead bus fails at once, a missing service is answered at once
// by the bus daemon, and a hung service costs at most `timeoutMs`. Services are only asked
// when they already run; nothing is started just to answer.
namespace BusQuery {

inline constexpr int timeoutMs = 300;

using Target = BusNames::Object;

// The first reply argument of `method`; absent on any error or timeout.
std::optional<QVariant> firstResult(const QDBusConnection& bus, const Target& target, const QString& method,
    const QVariantList& arguments = {});

// One property, or all properties of the target's interface.
std::optional<QVariant> property(const QDBusConnection& bus, const Target& target, const QString& name);
std::optional<QVariantMap> properties(const QDBusConnection& bus, const Target& target);

// Calls `method` without waiting: the reply arrives through the event loop.
QDBusPendingCall asyncCall(const QDBusConnection& bus, const Target& target, const QString& method,
    const QVariantList& arguments = {});

// Sends `method` without waiting for (or caring about) the reply.
void send(const QDBusConnection& bus, const Target& target, const QString& method,
    const QVariantList& arguments = {});

} // namespace BusQuery
