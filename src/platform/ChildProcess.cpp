#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// This glibc's header misses the C linkage block.
extern "C" {
#include <sys/pidfd.h>
}

namespace {

// What one wake-up reads at most, so that a flood of output cannot starve the event loop.
constexpr qsizetype readLimit = qsizetype(1) << 20;
constexpr qsizetype readStep = qsizetype(1) << 16;

QString describe(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Stops a notifier that may be in the middle of delivering its own activation.
void retire(std::unique_ptr<QSocketNotifier>& notifier)
{
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

enum class Reaped { yes, notYet };

// Collects the child's end without waiting for it; a status taken by someone else counts as -1.
Reaped reap(int processFd, bool& endedBySignal, int& status)
{
    siginfo_t info {};
    int result;
    do
        result = waitid(P_PIDFD, processFd, &info, WEXITED | WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0 && info.si_pid == 0)
        return Reaped::notYet;
    if (result == 0) {
        endedBySignal = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
        status = info.si_status;
    } else {
        endedBySignal = false;
        status = -1;
    }
    return Reaped::yes;
}

// Takes over the process descriptor of a child whose owner is gone and reaps the child when
// it ends. While the application shuts down there is no loop left to wait in; the child then
// passes to init once this process exits.
void reapWhenEnded(int processFd)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown()) {
        close(processFd);
        return;
    }
    auto* notifier = new QSocketNotifier(qintptr(processFd), QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, processFd] {
        bool endedBySignal = false;
        int status = 0;
        if (reap(processFd, endedBySignal, status) == Reaped::notYet)
            return;
        notifier->setEnabled(false);
        close(processFd);
        notifier->deleteLater();
    });
}

// The file actions and attributes of one launch, released on every path.
struct SpawnPlan {
    SpawnPlan()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnPlan()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    void check(int result)
    {
        if (error == 0)
            error = result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = 0;
};

} // namespace

ChildProcess::ChildProcess(QObject* parent)
    : QObject(parent)
{
}

ChildProcess::~ChildProcess()
{
    if (m_outputFd >= 0) {
        m_outputNotifier.reset();
        close(m_outputFd);
    }
    if (m_processFd >= 0) {
        m_exitNotifier.reset();
        if (reap(m_processFd, m_endedBySignal, m_terminationStatus) == Reaped::yes)
            close(m_processFd);
        else
            reapWhenEnded(m_processFd);
    }
}

std::optional<QString> ChildProcess::start(
    const QString& program, const QStringList& arguments, OutputMode mode)
{
    if (m_pid != 0)
        return describe(EALREADY);

    int pipeFds[2] = {-1, -1};
    const bool reads = mode != OutputMode::discard;
    if (reads && pipe2(pipeFds, O_CLOEXEC) != 0)
        return describe(errno);
    const int readEnd = pipeFds[0];
    const int writeEnd = pipeFds[1];

    SpawnPlan plan;
    // The pipe goes in place first: it may itself sit on a standard stream's number.
    if (mode == OutputMode::capture) {
        plan.check(posix_spawn_file_actions_adddup2(&plan.actions, writeEnd, STDOUT_FILENO));
        plan.check(posix_spawn_file_actions_adddup2(&plan.actions, writeEnd, STDERR_FILENO));
    } else if (mode == OutputMode::captureErrors) {
        plan.check(posix_spawn_file_actions_adddup2(&plan.actions, writeEnd, STDERR_FILENO));
        plan.check(posix_spawn_file_actions_addopen(&plan.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
    } else {
        plan.check(posix_spawn_file_actions_addopen(&plan.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
        plan.check(posix_spawn_file_actions_adddup2(&plan.actions, STDOUT_FILENO, STDERR_FILENO));
    }
    plan.check(posix_spawn_file_actions_addopen(&plan.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    // None of the app's own descriptors (bus connections, locks) reach the child.
    plan.check(posix_spawn_file_actions_addclosefrom_np(&plan.actions, STDERR_FILENO + 1));
    // The child starts with every signal at its default and none blocked, whatever the app set.
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    plan.check(posix_spawnattr_setsigmask(&plan.attributes, &noSignals));
    plan.check(posix_spawnattr_setsigdefault(&plan.attributes, &allSignals));
    plan.check(posix_spawnattr_setflags(&plan.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));

    std::vector<QByteArray> words {QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (plan.error == 0)
        plan.error = posix_spawn(&pid, argv.front(), &plan.actions, &plan.attributes, argv.data(), environ);
    if (reads)
        close(writeEnd);
    if (plan.error != 0) {
        if (reads)
            close(readEnd);
        return describe(plan.error);
    }

    const int processFd = pidfd_open(pid, 0);
    if (processFd < 0) {
        // Without a way to watch it the child cannot be handled; it has only just started, so
        // it ends at once. A child that refuses the signal (set-user-ID) is left alone.
        const int error = errno;
        if (::kill(pid, SIGKILL) == 0)
            waitpid(pid, nullptr, 0);
        if (reads)
            close(readEnd);
        return describe(error);
    }

    m_pid = pid;
    m_processFd = processFd;
    m_exitNotifier = std::make_unique<QSocketNotifier>(qintptr(processFd), QSocketNotifier::Read);
    connect(m_exitNotifier.get(), &QSocketNotifier::activated, this, &ChildProcess::handleExit);

    if (reads) {
        fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
        m_outputFd = readEnd;
        m_outputNotifier = std::make_unique<QSocketNotifier>(qintptr(readEnd), QSocketNotifier::Read);
        connect(m_outputNotifier.get(), &QSocketNotifier::activated, this, [this] { readOutput(); });
    }
    return std::nullopt;
}

bool ChildProcess::isRunning() const
{
    return m_processFd >= 0;
}

void ChildProcess::terminate()
{
    sendSignal(SIGTERM);
}

void ChildProcess::kill()
{
    sendSignal(SIGKILL);
}

void ChildProcess::sendSignal(int signal)
{
    // Through the process descriptor, so a recycled process ID can never be hit.
    if (m_processFd >= 0)
        pidfd_send_signal(m_processFd, signal, nullptr, 0);
}

bool ChildProcess::readOutput()
{
    QByteArray bytes;
    bool atEnd = false;
    while (bytes.size() < readLimit) {
        const qsizetype filled = bytes.size();
        bytes.resize(filled + readStep);
        const ssize_t count = read(m_outputFd, bytes.data() + filled, std::size_t(readStep));
        bytes.resize(filled + std::max<qsizetype>(count, 0));
        if (count > 0)
            continue;
        if (count < 0 && errno == EINTR)
            continue;
        atEnd = count == 0 || errno != EAGAIN;
        break;
    }

    QString text = m_decoder.decode(bytes);
    if (atEnd)
        text += m_decoder.finish();
    const QPointer<ChildProcess> alive(this);
    if (!text.isEmpty())
        emit outputReceived(text);
    if (!alive)
        return false;
    if (atEnd) {
        stopReadingOutput();
        emit outputClosed();
    }
    return alive;
}

void ChildProcess::stopReadingOutput()
{
    retire(m_outputNotifier);
    close(m_outputFd);
    m_outputFd = -1;
}

void ChildProcess::handleExit()
{
    if (reap(m_processFd, m_endedBySignal, m_terminationStatus) == Reaped::notYet)
        return;
    retire(m_exitNotifier);
    close(m_processFd);
    m_processFd = -1;

    // What the child wrote before it ended comes first; the pipe stays watched for output of
    // processes it left behind.
    if (m_outputFd >= 0 && !readOutput())
        return;
    emit finished();
}
