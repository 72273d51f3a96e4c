#include "FakeSystemdManager.h"

FakeSystemdManager::FakeSystemdManager(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(bus, QStringLiteral("org.freedesktop.systemd1"),
          QStringLiteral("/org/freedesktop/systemd1"), this, QDBusConnection::ExportScriptableSlots)
{
}

void FakeSystemdManager::KillUnit(const QString& unit, const QString& whom, int signalNumber)
{
    kills.append({unit, whom, signalNumber});
    if (killUnitRefusal)
        sendErrorReply(QDBusError::AccessDenied, *killUnitRefusal);
}
