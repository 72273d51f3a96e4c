/*
 * Carries signals out of handler context through a pipe: the handler writes the signal number as
 * one byte, the notifier wakes the event loop, and readPending() emits received() for each byte.
 */
#include "SignalRelay.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array relayedSignals {SIGTERM, SIGINT, SIGHUP};
// Kept at file level because a signal handler gets no object; all relays would share it, so there
// can be one at a time.
int pipeFds[2] = {-1, -1};

void writeToPipe(int signalNumber)
{
    // The handler may interrupt code that is about to look at errno, and write can change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalRelay::SignalRelay(QObject* parent)
    : QObject(parent)
{
    // Made before the handlers are installed, which need it. Non-blocking at both ends: a full
    // pipe cannot hang the handler, and the read loop ends when the pipe is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("caffeinate: pipe2: %s", strerror(errno));
    notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalRelay::readPending);

    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : relayedSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

SignalRelay::~SignalRelay()
{
    for (const int signalNumber : relayedSignals)
        ::signal(signalNumber, SIG_DFL);
}

void SignalRelay::dieBy(int signalNumber)
{
    ::signal(signalNumber, SIG_DFL);
    // A blocked signal would only stay pending after raise, so it is unblocked first.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

void SignalRelay::readPending()
{
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit received(byte);
}
