#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <variant>

// The one logind drop-in file of our own that makes the lid switch do nothing. Every path
// is fixed below `rootDir` ("/" on a real system; a temporary folder in tests).
namespace LidDropIn {

inline constexpr char directory[] = "etc/systemd/logind.conf.d";
inline constexpr char fileName[] = "90-kavenluft-lid.conf";

// What stands at the file's path before a change, so that a change can be taken back.
struct Snapshot {
    enum class Kind { absent, file, link };
    Kind kind = Kind::absent;
    QByteArray data; // the file's bytes or the link's target
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool directoryExisted = false;
};

// The full path of the file below the root.
QString path(const QString& rootDir);
// Writes the file atomically (temporary file, fsync, rename), creating the drop-in folder
// when it is missing. Gives the reason when it fails.
std::optional<QString> write(const QString& rootDir);
// Removes exactly that file; a file that is not there counts as removed.
std::optional<QString> remove(const QString& rootDir);

// Reads what is there now; gives the reason when it cannot (then nothing may be changed).
std::variant<Snapshot, QString> snapshot(const QString& rootDir);
// Puts back what the snapshot saw: the same file or link, or none (and no drop-in folder
// when there was none).
std::optional<QString> restore(const QString& rootDir, const Snapshot& before);

} // namespace LidDropIn
