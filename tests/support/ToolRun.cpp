#include "ToolRun.h"

#include <QTest>

QProcessEnvironment busEnvironment(const QString &systemBusAddress, const QString &sessionBusAddress)
{
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/kavenluft-bus");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress.isEmpty() ? nowhere : systemBusAddress);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress.isEmpty() ? nowhere : sessionBusAddress);
    return environment;
}

QStringList errorLines(QProcess &process)
{
    const QString text = QString::fromUtf8(process.readAllStandardError());
    if (text.isEmpty())
        return {};
    return text.chopped(text.endsWith(u'\n') ? 1 : 0).split(u'\n');
}

bool waitForEnd(QProcess &process, int timeoutMs)
{
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}
