/*
 * Builds each D-Bus method call in one helper and hands it to the bus by one of three routes: a
 * blocking call that returns the reply's arguments, an asynchronous call, or a plain send. The
 * blocking queries turn a dead connection, an error reply, a timeout and an empty reply alike into
 * an absent value; what went wrong is told only in the debug log. Nothing is kept between calls.
 */
#include "platform/BusQuery.h"

#include "platform/Logging.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

namespace BusQuery {
namespace {

QDBusMessage message(
    const Target& target, const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(target.service, target.path, interface, method);
    message.setArguments(arguments);
    // Otherwise the bus daemon would launch an activatable service just to deliver the question.
    message.setAutoStartService(false);
    return message;
}

// "service path interface.Method(arguments)", for the debug log.
QString callee(const QDBusMessage& message)
{
    QStringList arguments;
    for (const QVariant& argument : message.arguments())
        arguments << argument.toString();
    return message.service() + u' ' + message.path() + u' ' + message.interface() + u'.' + message.member()
        + u'(' + arguments.join(QStringLiteral(", ")) + u')';
}

bool connected(const QDBusConnection& bus, const QDBusMessage& message)
{
    if (bus.isConnected())
        return true;
    qCDebug(lcPlatform).noquote() << callee(message)
                                  << "not sent: no bus connection:" << bus.lastError().message();
    return false;
}

std::optional<QVariantList> reply(const QDBusConnection& bus, const QDBusMessage& message)
{
    if (!connected(bus, message))
        return std::nullopt;
    const QDBusMessage answer = bus.call(message, QDBus::Block, timeoutMs);
    // A timeout needs no case of its own: `call` then returns an error message made locally, which
    // fails this test too.
    if (answer.type() != QDBusMessage::ReplyMessage) {
        qCDebug(lcPlatform).noquote()
            << callee(message) << "failed:" << answer.errorName() << answer.errorMessage();
        return std::nullopt;
    }
    return answer.arguments();
}

} // namespace

std::optional<QVariant> firstResult(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    const auto results = reply(bus, message(target, target.interface, method, arguments));
    // A method without return values replies successfully with no arguments, and `first()` must
    // not be called on an empty list.
    if (!results || results->isEmpty())
        return std::nullopt;
    return results->first();
}

std::optional<QVariant> property(const QDBusConnection& bus, const Target& target, const QString& name)
{
    const auto results = reply(
        bus, message(target, BusNames::propertiesInterface, QStringLiteral("Get"), {target.interface, name}));
    if (!results || results->isEmpty())
        return std::nullopt;
    // `Get` wraps the value in a D-Bus variant. It is unwrapped here so that callers can test the
    // real type, as LidState::hasLid does for a bool.
    return qvariant_cast<QDBusVariant>(results->first()).variant();
}

std::optional<QVariantMap> properties(const QDBusConnection& bus, const Target& target)
{
    const auto results = reply(
        bus, message(target, BusNames::propertiesInterface, QStringLiteral("GetAll"), {target.interface}));
    if (!results || results->isEmpty())
        return std::nullopt;
    // The map arrives as a still marshalled QDBusArgument, which `qdbus_cast` unpacks.
    return qdbus_cast<QVariantMap>(results->first());
}

QDBusPendingCall asyncCall(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    // Unlike the other routes this one does not test the connection; DesktopScreenSaver::start
    // does so before its call gets here.
    return bus.asyncCall(message(target, target.interface, method, arguments), timeoutMs);
}

void send(
    const QDBusConnection& bus, const Target& target, const QString& method, const QVariantList& arguments)
{
    const QDBusMessage call = message(target, target.interface, method, arguments);
    if (connected(bus, call))
        bus.send(call);
}

} // namespace BusQuery
