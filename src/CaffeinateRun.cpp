// The keep-awake run: start, stop, restart and the end of a run.
#include "CaffeinateController.h"

#include "System.h"
#include "platform/ChildProcess.h"
#include "platform/Platform.h"

#include <QPointer>
#include <QTimer>

#include <csignal>

namespace {

// The time a stopped child gets to end after the polite signal before it is killed.
constexpr int killDelayMSecs = 2000;
// A run whose child ends this close before its end time ran out of time.
constexpr qint64 endToleranceMSecs = 2000;

QString caffeinateLine(const QStringList& arguments)
{
    return Shell::commandLine(QStringList {QStringLiteral("caffeinate")} + arguments);
}

} // namespace

// Does nothing while a child is held. Invalid settings are logged with a beep and leave the state
// untouched, so the next call can try again.
void CaffeinateController::start()
{
    if (m_process)
        return;
    if (const auto error = m_options.validationError()) {
        m_log.append(LogEntry::Kind::error, *error);
        m_platform.beep();
        return;
    }
    launch();
}

void CaffeinateController::launch()
{
    // One reading of the clock serves the arguments, the start time and the end time, so the three
    // cannot drift apart.
    const QDateTime startedAt = m_platform.now();
    const QStringList arguments = m_options.arguments(startedAt);

    auto process = std::make_unique<ChildProcess>();
    ChildProcess* child = process.get();
    connect(child, &ChildProcess::outputReceived, this,
        [this](const QString& text) { m_log.appendOutput(text); });
    connect(child, &ChildProcess::finished, this, [this, child] { didExit(child); });
    const QString tool = m_platform.toolPath(Platform::Tool::caffeinate);
    std::optional<QString> error = InstalledTool::problem(tool);
    if (!error)
        error = child->start(tool, arguments, ChildProcess::OutputMode::capture);
    // Nothing has been stored yet: returning destroys the child and leaves neither a process nor a
    // session behind.
    if (error) {
        m_log.append(LogEntry::Kind::error,
            QStringLiteral("caffeinate konnte nicht gestartet werden: %1").arg(*error));
        return;
    }
    m_process = std::move(process);
    // A flag left from the run before would make ending() report this run as stopped by request.
    m_stopRequested = false;

    Session session;
    session.pid = child->pid();
    session.arguments = arguments;
    session.startedAt = startedAt;
    // A start at 10:00 with 5400 seconds gives an end at 11:30; without a limit `endsAt` stays
    // empty.
    if (const auto seconds = m_options.timeoutSeconds(startedAt))
        session.endsAt = startedAt.addSecs(*seconds);
    session.waitPID = m_options.waitPID();
    // The name is looked up now because the process will be gone when ending() needs it for the
    // message.
    if (session.waitPID)
        session.waitName = ProcessLookup::name(*session.waitPID);
    session.command = m_options.commandInForce();
    setSession(std::move(session));

    m_log.append(LogEntry::Kind::command, QStringLiteral("$ ") + caffeinateLine(arguments));
    startMonitoring();
}

// The choice overwrites the settings, so a later plain start() uses it too: 90 sets the duration
// mode with 90 minutes, an absent value sets the unlimited mode.
void CaffeinateController::start(std::optional<qint64> minutes)
{
    if (minutes) {
        changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
        changeOptions([&](CaffeinateOptions& options) { options.durationMinutes = *minutes; });
    } else {
        changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::unlimited; });
    }
    restart();
}

// Only asks for the end: process and session stay in place until didExit() runs. The flag is set
// before any signal goes out because ending() reads it to tell a stop from a crash.
void CaffeinateController::stop()
{
    if (!m_process)
        return;
    m_stopRequested = true;
    // Deepest first, so that a shell command and everything it started end too.
    for (const qint32 pid : ProcessLookup::descendants(m_process->pid()))
        ::kill(pid, SIGTERM);
    // The tool is signalled after its descendants were collected; once it has ended, they get
    // another parent and can't be found below its pid.
    m_process->terminate();
    // The child is the timer's context, so the timer dies with it. The running check is still
    // needed, since retire() may keep an ended child for its open pipe.
    QTimer::singleShot(killDelayMSecs, m_process.get(), [child = QPointer(m_process.get())] {
        if (child && child->isRunning())
            child->kill();
    });
}

// With a run in progress the new start happens later, in didExit(), after the old child has ended
// and `m_process` is free.
void CaffeinateController::restart()
{
    if (!m_session) {
        start();
        return;
    }
    m_restartRequested = true;
    stop();
}

QString CaffeinateController::commandLine(const QDateTime& at) const
{
    const QString line = caffeinateLine(m_options.arguments(at));
    // The added part shows what sleepAfterRun() will do; launch() passes only the tool's own
    // arguments. The lid condition matches the refusal there.
    if (m_melatonin.mode == MelatoninMode::afterCaffeinate && m_options.endsByItself() && !m_staysAwakeClosed)
        return line + QStringLiteral("; ")
            + Shell::commandLine({QStringLiteral("pmset"), QStringLiteral("sleepnow")});
    return line;
}

void CaffeinateController::didExit(ChildProcess* process)
{
    // Only the child currently held may end the run; a signal from another one must not close the
    // present session.
    if (!m_process || m_process.get() != process || !m_session)
        return;
    // Emptying `m_process` first lets the start() below pass its check. `process` stays usable
    // because retire() puts off the deletion.
    retire(std::move(m_process));
    m_log.flushOutput();

    // Must come before the session and the restart flag are cleared, as both decide the message.
    const Ending end = ending(*process, *m_session);
    m_log.append(end.kind, end.text);
    setSession(std::nullopt);
    stopMonitoring();

    if (m_restartRequested) {
        m_restartRequested = false;
        start();
        return;
    }
    if (end.byItself)
        sleepAfterRun();
}

// The order of the tests matters. A requested stop comes first because the child then usually ends
// by a signal, which would otherwise be logged as an error. `byItself` decides whether
// sleepAfterRun() follows.
CaffeinateController::Ending CaffeinateController::ending(const ChildProcess& process, const Session& session)
{
    using Kind = LogEntry::Kind;
    const int status = process.terminationStatus();
    if (m_stopRequested && m_restartRequested)
        return {Kind::info, QStringLiteral("Neustart mit neuen Einstellungen …"), false};
    if (m_stopRequested)
        return {Kind::info, QStringLiteral("Gestoppt – %1").arg(lidNote()), false};
    if (process.endedBySignal())
        return {Kind::error, QStringLiteral("caffeinate wurde durch Signal %1 beendet.").arg(status), false};
    // A failed command has still run to its end, so status 3 logs an error but lets the machine
    // sleep afterwards.
    if (session.command && status != 0)
        return {
            Kind::error, QStringLiteral("Befehl endete mit Status %1 – %2").arg(status).arg(lidNote()), true};
    if (session.command)
        return {Kind::success, QStringLiteral("Befehl abgeschlossen – %1").arg(lidNote()), true};
    if (session.waitPID && !ProcessLookup::exists(*session.waitPID)) {
        const QString name = session.waitName.value_or(QStringLiteral("Prozess"));
        return {Kind::success,
            QStringLiteral("%1 (PID %2) wurde beendet – %3")
                .arg(name, QString::number(*session.waitPID), lidNote()),
            true};
    }
    // With an end at 11:30:00, a child ending at 11:29:58.5 has 1500 ms left and counts as timed
    // out; at 11:29:57 it has 3000 ms left and falls through to the unexplained end below.
    if (session.endsAt && m_platform.now().msecsTo(*session.endsAt) <= endToleranceMSecs)
        return {Kind::success, QStringLiteral("Zeit abgelaufen – %1").arg(lidNote()), true};
    return {
        Kind::info, QStringLiteral("caffeinate beendet (Status %1) – %2").arg(status).arg(lidNote()), false};
}

// Reads the lid switch afresh, so building a message can also emit staysAwakeClosedChanged().
QString CaffeinateController::lidNote()
{
    refreshLid();
    return m_staysAwakeClosed ? QStringLiteral("»Auch zugeklappt wach« hält den Rechner weiter wach.")
                              : QStringLiteral("Ruhezustand wieder erlaubt.");
}

void CaffeinateController::retire(std::unique_ptr<ChildProcess> process)
{
    // The child is inside its own signal now: it goes later, never here.
    ChildProcess* child = process.release();
    if (!child->isReadingOutput()) {
        child->deleteLater();
        return;
    }
    // Something the child started may hold the pipe open for long; as parent, the controller
    // deletes the child at the latest with itself.
    child->setParent(this);
    connect(child, &ChildProcess::outputClosed, child, &QObject::deleteLater);
}
