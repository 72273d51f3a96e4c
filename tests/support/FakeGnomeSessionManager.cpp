/*
 * Passes D-Bus calls to the cookie ledger and answers a cookie it rejects with a D-Bus error.
 */
#include "FakeGnomeSessionManager.h"

FakeGnomeSessionManager::FakeGnomeSessionManager(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(bus, QStringLiteral("org.gnome.SessionManager"),
          QStringLiteral("/org/gnome/SessionManager"), this, QDBusConnection::ExportScriptableSlots)
{
}

uint FakeGnomeSessionManager::Inhibit(
    const QString& appId, uint toplevelXid, const QString& reason, uint flags)
{
    // `released` is left out and starts false; the first call returns cookie 1.
    return ledger.add({appId, toplevelXid, reason, flags});
}

void FakeGnomeSessionManager::Uninhibit(uint cookie)
{
    // Giving the same cookie back twice fails the second time.
    if (!ledger.release(cookie))
        sendErrorReply(QStringLiteral("org.gnome.SessionManager.GeneralError"),
            QStringLiteral("Unable to uninhibit: Invalid cookie"));
}
