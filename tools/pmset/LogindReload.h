#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// logind re-reads logind.conf and its drop-ins on SIGHUP; systemd 252 has no reload
// command for it.
namespace LogindReload {

// Asks systemd's manager on `systemBus` to send SIGHUP to logind's main process, so no
// process ID is looked up by hand. Gives the one-line reason when that fails.
std::optional<QString> request(const QDBusConnection& systemBus);

} // namespace LogindReload
