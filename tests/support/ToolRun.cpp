/*
 * Helpers for tests that run tools as child processes: they build the environment, wait for the
 * end, split the error output and look up a pid in /proc.
 */
#include "ToolRun.h"

#include <QFile>
#include <QTest>

QProcessEnvironment busEnvironment(const QString& systemBusAddress, const QString& sessionBusAddress)
{
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/kavenluft-bus");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress.isEmpty() ? nowhere : systemBusAddress);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        sessionBusAddress.isEmpty() ? nowhere : sessionBusAddress);
    return environment;
}

QStringList errorLines(QProcess& process)
{
    // Reading drains the buffer, so a later call returns just what came since.
    const QString text = QString::fromUtf8(process.readAllStandardError());
    if (text.isEmpty())
        return {};
    return text.chopped(text.endsWith(u'\n') ? 1 : 0).split(u'\n');
}

bool waitForEnd(QProcess& process, int timeoutMs)
{
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name may itself hold spaces or brackets, so the state is sought after the last
    // one: in `12 (a) b) Z 1` it is the `Z` two characters on.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) != "Z";
}
