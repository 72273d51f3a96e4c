#include "LidDropIn.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char temporaryName[] = ".90-kavenluft-lid.conf.tmp";
constexpr char contents[] = "# Written by Kavenluft: the machine stays awake with its lid closed.\n"
                            "# Kavenluft removes this file when the setting is turned off again.\n"
                            "[Login]\n"
                            "HandleLidSwitch=ignore\n"
                            "HandleLidSwitchExternalPower=ignore\n"
                            "HandleLidSwitchDocked=ignore\n";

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
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (value >= 0)
            ::close(value);
    }
};

// Opens the drop-in folder one component at a time without following a symbolic link,
// creating only its last component when it is missing.
std::optional<int> openDropInDirectory(
    const QString& rootDir, bool create, QString* error, bool* missing = nullptr)
{
    int current = ::open(QByteArray(rootDir.toLocal8Bit()).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (current < 0) {
        *error = failure("Wurzelordner");
        return std::nullopt;
    }
    const QList<QByteArray> components = QByteArray(LidDropIn::directory).split('/');
    for (qsizetype index = 0; index < components.size(); ++index) {
        const QByteArray& component = components[index];
        const bool last = index == components.size() - 1;
        int next = ::openat(current, component.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && last && create) {
            if (::mkdirat(current, component.constData(), 0755) != 0 && errno != EEXIST) {
                *error = failure(LidDropIn::directory);
                ::close(current);
                return std::nullopt;
            }
            next = ::openat(current, component.constData(), O_DIRECTORY | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        }
        const int savedErrno = errno;
        ::close(current);
        if (next < 0) {
            if (missing)
                *missing = savedErrno == ENOENT;
            errno = savedErrno;
            *error = failure(component.constData());
            return std::nullopt;
        }
        current = next;
    }
    return current;
}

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

} // namespace

namespace LidDropIn {

QString path(const QString& rootDir)
{
    QString root = rootDir;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QLatin1String(directory) + u'/' + QLatin1String(fileName);
}

std::optional<QString> write(const QString& rootDir)
{
    QString error;
    const std::optional<int> directoryFd = openDropInDirectory(rootDir, true, &error);
    if (!directoryFd)
        return error;
    const Fd directoryHandle(*directoryFd);

    // A temporary file left by an interrupted run is ours; never write through a link.
    ::unlinkat(directoryHandle.value, temporaryName, 0);
    const Fd file(::openat(
        directoryHandle.value, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.value < 0)
        return failure(temporaryName);
    const bool written = ::fchmod(file.value, 0644) == 0
        && writeAll(file.value, contents, sizeof contents - 1) && ::fsync(file.value) == 0;
    if (!written) {
        const QString reason = failure(temporaryName);
        ::unlinkat(directoryHandle.value, temporaryName, 0);
        return reason;
    }
    // rename replaces whatever has the final name, a link included, without following it.
    if (::renameat(directoryHandle.value, temporaryName, directoryHandle.value, fileName) != 0) {
        const QString reason = failure(fileName);
        ::unlinkat(directoryHandle.value, temporaryName, 0);
        return reason;
    }
    ::fsync(directoryHandle.value);
    return std::nullopt;
}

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

} // namespace LidDropIn
