/*
 * Watches a process through a pidfd and a socket notifier, or through a polling timer if none can
 * be opened. start() picks the way, and each of them ends in a single ended().
 */
#include "ProcessEndWatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

ProcessEndWatcher::ProcessEndWatcher(pid_t watched, QObject* parent)
    : QObject(parent)
    , pid(watched)
{
}

ProcessEndWatcher::~ProcessEndWatcher()
{
    if (pidFd >= 0)
        ::close(pidFd);
}

void ProcessEndWatcher::start()
{
    // Fails both when the kernel has no pidfds and when the process is gone; exists() below tells
    // these apart.
    pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        ::fcntl(pidFd, F_SETFD, FD_CLOEXEC);
        notifier = new QSocketNotifier(pidFd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            // A pidfd stays readable once the process has ended, so an enabled notifier would fire
            // again and again.
            notifier->setEnabled(false);
            emit ended();
        });
        return;
    }
    if (!exists()) {
        QMetaObject::invokeMethod(this, &ProcessEndWatcher::ended, Qt::QueuedConnection);
        return;
    }
    pollTimer = new QTimer(this);
    pollTimer->setInterval(1000);
    connect(pollTimer, &QTimer::timeout, this, [this] {
        if (!exists()) {
            pollTimer->stop();
            emit ended();
        }
    });
    pollTimer->start();
}

bool ProcessEndWatcher::exists() const
{
    // EPERM: the process is there but belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
