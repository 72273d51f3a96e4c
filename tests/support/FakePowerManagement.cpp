/*
 * Passes each Inhibit to the ledger, whose cookie goes back to the caller. UnInhibit releases that
 * cookie; one the ledger will not release makes the call fail with InvalidArgs.
 */
#include "FakePowerManagement.h"

FakePowerManagement::FakePowerManagement(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(bus, QStringLiteral("org.freedesktop.PowerManagement"),
          QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"), this,
          QDBusConnection::ExportScriptableSlots)
{
}

uint FakePowerManagement::Inhibit(const QString& application, const QString& reason)
{
    return ledger.add({application, reason});
}

void FakePowerManagement::UnInhibit(uint cookie)
{
    if (!ledger.release(cookie))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("unknown cookie"));
}
