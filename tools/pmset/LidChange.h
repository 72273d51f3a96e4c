#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

// The lid change as a whole: the drop-in below `rootDir` written (prevented) or removed, then
// re-read by logind on `systemBus`. A failure at any step puts the previous state back before
// it is reported, so it never leaves a change behind. Gives the one-line reason of a failure.
namespace LidChange {

std::optional<QString> apply(bool prevented, const QString& rootDir, const QDBusConnection& systemBus);

} // namespace LidChange
