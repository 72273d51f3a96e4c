/*
 * Has systemd signal logind over the given bus and turns a missing connection or an error reply
 * into a one-line reason.
 */
#include "LogindReload.h"

#include "ToolOutput.h"

#include <QDBusMessage>

#include <csignal>

namespace LogindReload {

std::optional<QString> request(const QDBusConnection& systemBus)
{
    if (!systemBus.isConnected())
        return QStringLiteral("kein Systembus zum Neuladen: %1").arg(systemBus.lastError().message());
    const QDBusMessage reply
        = systemBus.call(ToolDBus::methodCall(BusNames::systemd, QStringLiteral("KillUnit"),
            {QStringLiteral("systemd-logind.service"), QStringLiteral("main"), int(SIGHUP)}));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return QStringLiteral("logind liest sie nicht neu: %1").arg(reply.errorMessage());
    // An empty result means systemd accepted the call; logind handles the signal on its own time.
    return std::nullopt;
}

} // namespace LogindReload
