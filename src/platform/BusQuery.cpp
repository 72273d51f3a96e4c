#include "platform/BusQuery.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace BusQuery {
namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage message(
    const Target& target, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(target.service, target.path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    return message;
}

std::optional<QVariantList> reply(const QDBusConnection& bus, const QDBusMessage& message)
{
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage answer = bus.call(message, QDBus::Block, timeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return answer.arguments();
}

} // namespace

std::optional<QVariant> firstResult(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    const auto results = reply(bus, message(target, target.interface, method, arguments));
    if (!results || results->isEmpty())
        return std::nullopt;
    return results->first();
}

std::optional<QVariant> property(const QDBusConnection& bus, const Target& target, const QString& name)
{
    const auto results
        = reply(bus, message(target, propertiesInterface, QStringLiteral("Get"), {target.interface, name}));
    if (!results || results->isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(results->first()).variant();
}

std::optional<QVariantMap> properties(const QDBusConnection& bus, const Target& target)
{
    const auto results
        = reply(bus, message(target, propertiesInterface, QStringLiteral("GetAll"), {target.interface}));
    if (!results || results->isEmpty())
        return std::nullopt;
    return qdbus_cast<QVariantMap>(results->first());
}

QDBusPendingCall asyncCall(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    return bus.asyncCall(message(target, target.interface, method, arguments), timeoutMs);
}

void send(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    if (bus.isConnected())
        bus.send(message(target, target.interface, method, arguments));
}

} // namespace BusQuery
