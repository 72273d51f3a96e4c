/*
 * Waits on a timerfd through the event loop: start() arms the descriptor, a socket notifier turns
 * its becoming readable into timeout(), and the destructor closes it.
 */
#include "BootClockTimer.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

BootClockTimer::BootClockTimer(QObject* parent)
    : QObject(parent)
{
}

BootClockTimer::~BootClockTimer()
{
    if (timerFd >= 0)
        ::close(timerFd);
}

void BootClockTimer::start(qint64 seconds)
{
    // A timerfd set to zero is disarmed and would never fire, so zero seconds is answered by a
    // queued signal, delivered after start() has returned.
    if (seconds == 0) {
        QMetaObject::invokeMethod(this, &BootClockTimer::timeout, Qt::QueuedConnection);
        return;
    }
    timerFd = ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    // On Linux this clock stands still during suspend, so with the fallback time asleep is not
    // counted.
    if (timerFd < 0)
        timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    itimerspec spec = {};
    spec.it_value.tv_sec = static_cast<time_t>(seconds);
    ::timerfd_settime(timerFd, 0, &spec, nullptr);
    notifier = new QSocketNotifier(timerFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t got = ::read(timerFd, &expirations, sizeof expirations);
        notifier->setEnabled(false);
        emit timeout();
    });
}
