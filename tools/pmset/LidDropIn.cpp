/*
 * Writes, removes, records and restores one logind drop-in file below a given root. Paths are
 * walked component by component with descriptors, so that no symbolic link below the root is
 * followed. New content is made under a temporary name and renamed over the final one, so a reader
 * sees either the old state or the new one. snapshot() records what had the final name, and
 * restore() brings it back through the same replacement, or removes file and folder.
 */
#include "LidDropIn.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lies in the same folder as the final name, because a rename is atomic only within one file
// system. systemd reads only names ending in .conf, so a leftover is ignored.
constexpr char temporaryName[] = ".90-kavenluft-lid.conf.tmp";
constexpr char contents[] = "# Written by Kavenluft: the machine stays awake with its lid closed.\n"
                            "# Kavenluft removes this file when the setting is turned off again.\n"
                            "[Login]\n"
                            "HandleLidSwitch=ignore\n"
                            "HandleLidSwitchExternalPower=ignore\n"
                            "HandleLidSwitchDocked=ignore\n";

// Reads errno, so it must be called before anything else that could change it.
QString failure(const char* what)
{
    return QStringLiteral("%1: %2").arg(
        QString::fromUtf8(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int value = -1;
    explicit Fd(int descriptor)
        : value(descriptor)
    {
    }
    // A copy would close the same descriptor number twice, the second time perhaps one that has
    // since been reused.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Opens the first `depth` components of the drop-in folder one at a time without following a
// symbolic link, creating only the last of them when asked and missing.
std::optional<int> openComponents(
    const QString& rootDir, qsizetype depth, bool create, QString* error, bool* missing = nullptr)
{
    int current = ::open(QByteArray(rootDir.toLocal8Bit()).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    // missing is not set here: an absent root is an error, not a drop-in that happens not to
    // exist.
    if (current < 0) {
        *error = failure("Wurzelordner");
        return std::nullopt;
    }
    // Depth 3 leads to etc/systemd/logind.conf.d, depth 2 to its parent.
    const QList<QByteArray> components = QByteArray(LidDropIn::directory).split('/').first(depth);
    for (qsizetype index = 0; index < components.size(); ++index) {
        const QByteArray& component = components[index];
        const bool last = index == components.size() - 1;
        int next = ::openat(current, component.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && last && create) {
            // EEXIST means that the folder appeared since the failed open; the second openat then
            // decides whether it can be used.
            if (::mkdirat(current, component.constData(), 0755) != 0 && errno != EEXIST) {
                *error = failure(LidDropIn::directory);
                ::close(current);
                return std::nullopt;
            }
            next = ::openat(current, component.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        // Kept because close may overwrite errno, which is still needed for missing and for the
        // message.
        const int savedErrno = errno;
        ::close(current);
        if (next < 0) {
            if (missing)
                *missing = savedErrno == ENOENT;
            errno = savedErrno;
            *error = failure(component.constData());
            return std::nullopt;
        }
        // Just one descriptor is open between rounds; the last one goes to the caller, who must
        // close it.
        current = next;
    }
    return current;
}

constexpr qsizetype directoryDepth = 3; // etc, systemd, logind.conf.d

std::optional<int> openDropInDirectory(
    const QString& rootDir, bool create, QString* error, bool* missing = nullptr)
{
    return openComponents(rootDir, directoryDepth, create, error, missing);
}

// A single write may take only part of the data, so the loop moves on by what was accepted: of 300
// bytes with 100 written, 200 remain. Zero progress counts as failure, or the loop could run
// forever.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Appends until read gives 0, the end of the file. After a failure, data may hold a part of it.
bool readAll(int fd, QByteArray* data)
{
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        data->append(block, count);
    }
}

// The failure of `what`, after the temporary name is taken away again.
QString dropTemporary(int directoryFd, const char* what)
{
    // Taken first, as unlinkat could replace the errno that explains the failure.
    const QString reason = failure(what);
    ::unlinkat(directoryFd, temporaryName, 0);
    return reason;
}

// Makes the temporary name with `make` in the drop-in folder, creating the folder if needed, gives
// it its owner and lets it replace the final name in one step.
template <typename Make>
std::optional<QString> replaceFinalName(const QString& rootDir, const LidDropIn::Snapshot* owner, Make make)
{
    // make gets the folder's descriptor and must leave a finished entry under the temporary name.
    // If it fails it has to clean up itself, since its error is returned directly.
    QString error;
    const std::optional<int> directoryFd = openDropInDirectory(rootDir, true, &error);
    if (!directoryFd)
        return error;
    const Fd directory(*directoryFd);
    // A temporary file left by an interrupted run is ours.
    ::unlinkat(directory.value, temporaryName, 0);
    if (std::optional<QString> failed = make(directory.value))
        return failed;
    // Without an owner, as for a newly written setting, the entry keeps that of the running
    // process. The change comes before the rename, so the final name never shows the wrong owner.
    if (owner
        && ::fchownat(directory.value, temporaryName, owner->owner, owner->group, AT_SYMLINK_NOFOLLOW) != 0)
        return dropTemporary(directory.value, temporaryName);
    // rename replaces whatever has the final name, a link included, without following it.
    if (::renameat(directory.value, temporaryName, directory.value, LidDropIn::fileName) != 0)
        return dropTemporary(directory.value, LidDropIn::fileName);
    ::fsync(directory.value);
    return std::nullopt;
}

// Writes the bytes under the final name atomically.
std::optional<QString> writeFile(
    const QString& rootDir, const QByteArray& bytes, mode_t mode, const LidDropIn::Snapshot* owner)
{
    return replaceFinalName(rootDir, owner, [&](int directoryFd) -> std::optional<QString> {
        // Never write through a link.
        const Fd file(
            ::openat(directoryFd, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.value < 0)
            return failure(temporaryName);
        // fchmod sets the exact mode, which openat would have reduced by the umask; until then the
        // file is 0600. The fsync comes before the rename, so that a crash cannot leave the final
        // name on a file whose bytes never reached the disk.
        const bool written = ::fchmod(file.value, mode) == 0
            && writeAll(file.value, bytes.constData(), size_t(bytes.size())) && ::fsync(file.value) == 0;
        if (!written)
            return dropTemporary(directoryFd, temporaryName);
        return std::nullopt;
    });
}

// Makes a link again from the target text in the snapshot, without checking whether the target
// exists. No mode is set, as Linux links have none of their own.
std::optional<QString> writeLink(const QString& rootDir, const LidDropIn::Snapshot& before)
{
    return replaceFinalName(rootDir, &before, [&](int directoryFd) -> std::optional<QString> {
        if (::symlinkat(before.data.constData(), directoryFd, temporaryName) != 0)
            return failure(temporaryName);
        return std::nullopt;
    });
}

// Takes away the drop-in folder again, but only while it is empty.
std::optional<QString> removeEmptyDirectory(const QString& rootDir)
{
    // Opens the parent, two components deep, since a folder is removed through its parent. If the
    // parent is missing, there is nothing to do.
    QString error;
    bool missing = false;
    const std::optional<int> parentFd = openComponents(rootDir, directoryDepth - 1, false, &error, &missing);
    if (!parentFd)
        return missing ? std::nullopt : std::optional(error);
    const Fd parent(*parentFd);
    const QByteArray name = QByteArray(LidDropIn::directory).split('/').last();
    // With AT_REMOVEDIR the kernel itself refuses a folder that still has entries, so no separate
    // check could be overtaken by a new file; the refusal is returned as an error.
    if (::unlinkat(parent.value, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return failure(LidDropIn::directory);
    return std::nullopt;
}

} // namespace

namespace LidDropIn {

QString path(const QString& rootDir)
{
    // Only adds a slash where one is lacking: "/" gives "/etc/…" and "/mnt" gives "/mnt/etc/…".
    QString root = rootDir;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QLatin1String(directory) + u'/' + QLatin1String(fileName);
}

std::optional<QString> write(const QString& rootDir)
{
    return writeFile(rootDir, QByteArray(contents), 0644, nullptr);
}

// Succeeds when the file or its folder is already absent, so it can be repeated. The folder itself
// stays.
std::optional<QString> remove(const QString& rootDir)
{
    QString error;
    bool missing = false;
    const std::optional<int> directoryFd = openDropInDirectory(rootDir, false, &error, &missing);
    if (!directoryFd)
        return missing ? std::nullopt : std::optional(error);
    const Fd directoryHandle(*directoryFd);
    if (::unlinkat(directoryHandle.value, fileName, 0) != 0 && errno != ENOENT)
        return failure(fileName);
    ::fsync(directoryHandle.value);
    return std::nullopt;
}

// Records kind, mode, owner and content of whatever has the final name, without changing anything.
// A missing folder or file is a valid state to come back to; only what cannot be read or recreated
// gives an error.
std::variant<Snapshot, QString> snapshot(const QString& rootDir)
{
    Snapshot before;
    QString error;
    bool missing = false;
    const std::optional<int> directoryFd = openDropInDirectory(rootDir, false, &error, &missing);
    if (!directoryFd) {
        if (missing)
            return before;
        return error;
    }
    const Fd directoryHandle(*directoryFd);
    before.directoryExisted = true;

    struct stat status { };
    if (::fstatat(directoryHandle.value, fileName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::variant<Snapshot, QString>(before) : failure(fileName);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky: 0100644
    // becomes 0644.
    before.mode = status.st_mode & 07777;
    before.owner = status.st_uid;
    before.group = status.st_gid;
    if (S_ISLNK(status.st_mode)) {
        before.kind = Snapshot::Kind::link;
        // readlinkat cuts a long target off silently. The spare byte exposes that: for a size of
        // 20 the buffer has 21, and a result of 21 means that the target has grown.
        before.data.resize(qsizetype(status.st_size) + 1);
        const ssize_t length
            = ::readlinkat(directoryHandle.value, fileName, before.data.data(), size_t(before.data.size()));
        if (length >= before.data.size())
            errno = ENAMETOOLONG; // the link changed while it was read
        if (length < 0 || length >= before.data.size())
            return failure(fileName);
        before.data.truncate(length);
        return before;
    }
    // A folder, socket or device could not be put back by restore(), so it is refused before any
    // change. errno is set by hand because failure() builds its text from it.
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return failure(fileName);
    }
    before.kind = Snapshot::Kind::file;
    // Should a link have taken the name since fstatat, O_NOFOLLOW makes the open fail.
    const Fd file(::openat(directoryHandle.value, fileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.value < 0 || !readAll(file.value, &before.data))
        return failure(fileName);
    return before;
}

// Files and links go through the atomic replacement, which also recreates a missing folder. For an
// absent file, whatever now has the name is removed.
std::optional<QString> restore(const QString& rootDir, const Snapshot& before)
{
    switch (before.kind) {
    case Snapshot::Kind::file:
        return writeFile(rootDir, before.data, before.mode, &before);
    case Snapshot::Kind::link:
        return writeLink(rootDir, before);
    case Snapshot::Kind::absent:
        break;
    }
    if (const std::optional<QString> error = remove(rootDir))
        return error;
    // The folder goes only if it did not exist at the time of the snapshot, and after the file,
    // since it has to be empty.
    return before.directoryExisted ? std::nullopt : removeEmptyDirectory(rootDir);
}

} // namespace LidDropIn
