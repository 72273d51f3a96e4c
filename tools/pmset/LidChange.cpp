/*
 * Runs the lid change as a small transaction: take a snapshot, write or remove the drop-in, ask
 * logind to reload, and restore the snapshot if either of the last two fails. The snapshot has to
 * come first, since it is all that the way back relies on.
 */
#include "LidChange.h"

#include "LidDropIn.h"
#include "LogindReload.h"

#include <variant>

namespace LidChange {

std::optional<QString> apply(bool prevented, const QString& rootDir, const QDBusConnection& systemBus)
{
    const QString file = LidDropIn::path(rootDir);
    const auto before = LidDropIn::snapshot(rootDir);
    // Nothing has been touched yet, so there is nothing to take back.
    if (const auto* error = std::get_if<QString>(&before))
        return QStringLiteral("%1 nicht geändert: %2").arg(file, *error);
    const LidDropIn::Snapshot& previous = std::get<LidDropIn::Snapshot>(before);

    // Puts the previous state back and says so after what failed.
    const auto takeBack = [&](const QString& what, const QString& restored) {
        // If restoring fails too, the message carries both reasons, the first failure ahead of the
        // second.
        if (const std::optional<QString> error = LidDropIn::restore(rootDir, previous))
            return QStringLiteral("%1; der vorige Stand ließ sich nicht wiederherstellen: %2")
                .arg(what, *error);
        return what + restored;
    };

    // A failed write or removal has changed nothing but perhaps the drop-in folder.
    if (const std::optional<QString> error
        = prevented ? LidDropIn::write(rootDir) : LidDropIn::remove(rootDir))
        return takeBack(
            QStringLiteral("%1 %2: %3")
                .arg(file, prevented ? QStringLiteral("nicht geschrieben") : QStringLiteral("nicht entfernt"),
                    *error),
            QString());
    // By now the file has changed, so a refused reload must undo it; only the files are put back,
    // and logind is not asked again.
    if (const std::optional<QString> reason = LogindReload::request(systemBus))
        return takeBack(QStringLiteral("Einstellung nicht übernommen – %1").arg(*reason),
            QStringLiteral("; der vorige Stand ist wiederhergestellt"));
    return std::nullopt;
}

} // namespace LidChange
