// caffeinate [-dimsu] [-t seconds] [-w pid] [utility [arguments…]]
//
// Holds the machine's keep-awake locks for as long as it lives and ends
//   - with status 0 after -t seconds or when the -w process has ended, whichever is first;
//   - with a utility: when the utility ends, with its exit status (128 + n when signal n
//     ended it, as a shell reports it); -t and -w then only shape the -u time;
//   - on SIGTERM, SIGINT or SIGHUP: passes the signal on to the utility, gives back its
//     locks and dies by that same signal;
//   - never after its parent: the parent's death sends it SIGTERM.
// Bad arguments end it at once with status 64 and one line on standard error; -h or --help
// prints the usage on standard output and ends with 0; a utility that cannot be started gives
// status 127.

#include "BootClockTimer.h"
#include "Invocation.h"
#include "KeepAwakeLocks.h"
#include "ProcessEndWatcher.h"
#include "SignalRelay.h"
#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int badArgumentsStatus = 64;
constexpr int utilityNotStartedStatus = 127;

} // namespace

int main(int argc, char* argv[])
{
    const pid_t parent = ::getppid();
    QCoreApplication app(argc, argv);

    const auto parsed = InvocationParser::parse(app.arguments().mid(1));
    if (const auto* message = std::get_if<QString>(&parsed)) {
        ToolOutput::printLine(*message);
        return badArgumentsStatus;
    }
    if (std::holds_alternative<UsageRequest>(parsed)) {
        std::printf("%s\n", qUtf8Printable(InvocationParser::usage()));
        return 0;
    }
    const Invocation invocation = std::get<Invocation>(parsed);

    SignalRelay relay;
    // Armed only now, so the check against the parent seen at the start closes the gap
    // in which the parent could have died unnoticed.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
        SignalRelay::dieBy(SIGTERM);

    KeepAwakeLocks locks(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    QProcess utility;

    QObject::connect(&relay, &SignalRelay::received, [&](int signalNumber) {
        if (utility.state() != QProcess::NotRunning && utility.processId() > 0)
            ::kill(static_cast<pid_t>(utility.processId()), signalNumber);
        locks.release();
        SignalRelay::dieBy(signalNumber);
    });

    locks.take(invocation);

    BootClockTimer timer;
    ProcessEndWatcher waitedProcess(invocation.waitPid.value_or(0));
    if (!invocation.utility.isEmpty()) {
        utility.setProcessChannelMode(QProcess::ForwardedChannels);
        utility.setInputChannelMode(QProcess::ForwardedInputChannel);
        QObject::connect(&utility, &QProcess::finished, &app, [&](int exitCode, QProcess::ExitStatus status) {
            app.exit(status == QProcess::NormalExit ? exitCode : 128 + exitCode);
        });
        QObject::connect(
            &utility, &QProcess::errorOccurred, &app,
            [&](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                ToolOutput::printLine(QStringLiteral("caffeinate: »%1« lässt sich nicht starten: %2")
                                          .arg(invocation.utility.first(), utility.errorString()));
                app.exit(utilityNotStartedStatus);
            },
            Qt::QueuedConnection);
        utility.start(invocation.utility.first(), invocation.utility.mid(1));
    } else {
        if (invocation.seconds) {
            QObject::connect(&timer, &BootClockTimer::timeout, &app, [&] { app.exit(0); });
            timer.start(*invocation.seconds);
        }
        if (invocation.waitPid) {
            QObject::connect(&waitedProcess, &ProcessEndWatcher::ended, &app, [&] { app.exit(0); });
            waitedProcess.start();
        }
    }

    const int status = app.exec();
    locks.release();
    return status;
}
