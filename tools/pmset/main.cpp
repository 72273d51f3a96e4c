// pmset sleepnow                           asks logind to suspend now (Suspend, not interactive)
// stay-awake/pmset -a disablesleep 1       as root: writes our logind drop-in that makes the
//                                          lid switch do nothing, then has logind re-read it
// allow-sleep/pmset -a disablesleep 0      as root: removes it again, then the same
//
// Status 0 on success; 1 with a one-line reason on standard error when the request fails
// (a lid change that logind did not take is taken back first); 64 for any other command line
// or a command that the path it was started by does not stand for (nothing is touched then).
// 126 and 127 stay free for pkexec's own "dismissed" and "not authorised".

#include "LidChange.h"
#include "PowerCommand.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int failedStatus = 1;
constexpr int badArgumentsStatus = 64;
// As root the tool trusts no bus address from its environment.
const QString systemBusAddress = QStringLiteral("unix:path=/run/dbus/system_bus_socket");

int fail(const QString& line)
{
    ToolOutput::printLine(QStringLiteral("pmset: ") + line);
    return failedStatus;
}

int sleepNow()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("kein Systembus (%1)").arg(bus.lastError().message()));
    const QDBusMessage reply
        = bus.call(ToolDBus::methodCall(BusNames::logind, QStringLiteral("Suspend"), {false}));
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(QStringLiteral("Ruhezustand abgelehnt: %1").arg(reply.errorMessage()));
    return 0;
}

int changeLidSleep(bool prevented)
{
    if (const std::optional<QString> reason = LidChange::apply(prevented, QStringLiteral("/"),
            QDBusConnection::connectToBus(systemBusAddress, QStringLiteral("pmset"))))
        return fail(*reason);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<PowerCommand> command = PowerCommandParser::parse(arguments);
    if (!command) {
        ToolOutput::printLine(
            QStringLiteral("pmset: erlaubt sind nur »pmset sleepnow« und »pmset -a disablesleep 1|0«"));
        return badArgumentsStatus;
    }
    // The prompt the user answered named one direction: the other is refused.
    const std::string_view startedBy = argc > 0 ? std::string_view(argv[0]) : std::string_view();
    const PowerCommand allowed = PowerCommandParser::allowedFor(startedBy);
    if (*command != allowed) {
        ToolOutput::printLine(QStringLiteral("pmset: %1 erlaubt nur »%2«")
                                  .arg(QString::fromLocal8Bit(startedBy.data(), qsizetype(startedBy.size())),
                                      QLatin1String(PowerCommandParser::commandLine(allowed).data(),
                                          qsizetype(PowerCommandParser::commandLine(allowed).size()))));
        return badArgumentsStatus;
    }
    if (*command == PowerCommand::sleepNow) {
        QCoreApplication app(argc, argv);
        // Qt's bus thread can still be busy while the process tears down and then warns on
        // standard error, which must hold the one-line reason alone. Everything is said: go.
        std::_Exit(sleepNow());
    }

    if (::geteuid() != 0) {
        ToolOutput::printLine(
            QStringLiteral("pmset: -a disablesleep braucht Administratorrechte (über pkexec)"));
        return failedStatus;
    }
    // Nothing from the caller's environment reaches the code that runs as root.
    ::clearenv();
    ::umask(022);
    QCoreApplication app(argc, argv);
    return changeLidSleep(*command == PowerCommand::preventLidSleep);
}
