/*
 * Follows each inhibitor through a pipe: Inhibit keeps the read end in a Held and returns the
 * write end, and a socket notifier marks the inhibitor released at end of file. Released entries
 * stay in `held`, so inhibitors() still lists them while heldLocks() skips them. Releases are
 * noticed only while the event loop runs.
 */
#include "FakeLogind.h"

#include <QDBusMessage>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString objectPath = QStringLiteral("/org/freedesktop/login1");
}

// One inhibitor and the read end of its pipe: end of file there means released.
struct FakeLogind::Held {
    Inhibitor inhibitor;
    int readFd = -1;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Held()
    {
        // The notifier must go before the descriptor is closed, or it would watch a number that is
        // closed or already reused.
        notifier.reset();
        if (readFd >= 0)
            ::close(readFd);
    }
};

FakeLogind::FakeLogind(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , registration(bus, QStringLiteral("org.freedesktop.login1"), objectPath, this,
          QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableProperties)
{
}

// Defined here, where Held is complete.
FakeLogind::~FakeLogind() = default;

QList<FakeLogind::Inhibitor> FakeLogind::inhibitors() const
{
    QList<Inhibitor> result;
    for (const auto& entry : held)
        result.append(entry->inhibitor);
    return result;
}

QStringList FakeLogind::heldLocks() const
{
    QStringList result;
    for (const auto& entry : held)
        if (!entry->inhibitor.released)
            result.append(entry->inhibitor.what);
    return result;
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(
    const QString& what, const QString& who, const QString& why, const QString& mode)
{
    int fds[2];
    // O_CLOEXEC keeps programs started meanwhile from inheriting the write end, which would hold
    // the lock open after the caller let go.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("pipe2 failed"));
        return {};
    }
    auto entry = std::make_unique<Held>();
    entry->inhibitor = {what, who, why, mode};
    entry->readFd = fds[0];
    entry->notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    // The pointer stays good after the move below: the vector moves only the unique_ptr, not the
    // Held, and entries are not removed while the object lives.
    Held* raw = entry.get();
    connect(entry->notifier.get(), &QSocketNotifier::activated, this, [raw] {
        char byte;
        // read() returns 0 once the last write end is closed. A byte written by the holder would
        // return 1 and leave the lock held.
        if (::read(raw->readFd, &byte, 1) <= 0) {
            raw->inhibitor.released = true;
            // A pipe at end of file stays readable, so the notifier would otherwise fire again and
            // again.
            raw->notifier->setEnabled(false);
        }
    });
    held.push_back(std::move(entry));
    // The reply carries its own duplicate; only the caller keeps the write end open.
    QDBusUnixFileDescriptor lock(fds[1]);
    ::close(fds[1]);
    return lock;
}

void FakeLogind::Suspend(bool interactive)
{
    // Noted before the refusal, so refused calls count too.
    suspends.append(interactive);
    if (suspendRefusal)
        sendErrorReply(QDBusError::AccessDenied, *suspendRefusal);
}

void FakeLogind::announceSleep(bool goingToSleep)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << goingToSleep;
    registration.bus().send(signal);
}
