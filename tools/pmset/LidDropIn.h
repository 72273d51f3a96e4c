#pragma once

#include <QString>

#include <optional>

// The one logind drop-in file of our own that makes the lid switch do nothing. Every path
// is fixed below `rootDir` ("/" on a real system; a temporary folder in tests).
namespace LidDropIn {

inline constexpr char directory[] = "etc/systemd/logind.conf.d";
inline constexpr char fileName[] = "90-kavenluft-lid.conf";

// The full path of the file below the root.
QString path(const QString& rootDir);
// Writes the file atomically (temporary file, fsync, rename), creating the drop-in folder
// when it is missing. Gives the reason when it fails.
std::optional<QString> write(const QString& rootDir);
// Removes exactly that file; a file that is not there counts as removed.
std::optional<QString> remove(const QString& rootDir);

} // namespace LidDropIn
