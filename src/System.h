#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Small stateless helpers for dealing with other processes and with the system itself.

namespace ProcessLookup {

// Every process below `of`, each after all of its own descendants; direct children in the
// kernel's order, at most 256 of them per process. Empty when there are none or `of` is unknown.
QList<qint32> descendants(qint32 of);

// A readable name for the process: the application's own name where one is known, else the
// kernel's short process name. Absent when the process has ended or cannot be inspected.
std::optional<QString> name(qint32 of);
// The kernel's short name of the process alone. Absent as for `name`.
std::optional<QString> processName(qint32 of);

// The process exists and has not ended, also when it belongs to another user. Never for 0 or
// below: those address process groups, not one process.
bool exists(qint32 pid);

// Where application names come from; asked first by `name`. None by default.
using ApplicationNameResolver = std::function<std::optional<QString>(qint32 pid)>;
void setApplicationNameResolver(ApplicationNameResolver resolver);

} // namespace ProcessLookup

namespace Shell {

// The arguments as a POSIX shell would read them, for display only: each argument with any
// character outside [A-Za-z0-9_-./=:,+@%] goes in single quotes, an empty one becomes ''.
QString commandLine(const QStringList& arguments);

} // namespace Shell

namespace InstalledTool {

// Why the program at `path` cannot run, in German for the protocol log: it is missing or not
// an executable file. Absent when it can run.
std::optional<QString> problem(const QString& path);

} // namespace InstalledTool

namespace SystemSleep {

// Runs `toolPath sleepnow` with all three standard streams on the null device. Returns why the
// tool cannot be launched (InstalledTool::problem, else the system's description of the
// error); the completion is then
// never called. Otherwise the completion receives the tool's exit status (or the number of the
// signal that ended it) through the main thread's event loop; 0 means the request was accepted.
std::optional<QString> now(const QString& toolPath, std::function<void(int status)> completion);

} // namespace SystemSleep

// The lid-closed setting: changing it runs the power tool as administrator through pkexec.
namespace LidSleep {

struct Outcome {
    enum class Kind { failed, done, cancelled };
    Kind kind = Kind::done;
    // Why it failed; empty otherwise.
    QString reason;

    bool operator==(const Outcome&) const = default;
};

// The power tool for one direction. Each direction has a path of its own, because pkexec picks
// the prompt's message by the program's path.
QString toolPath(const QString& pmsetPath, bool prevented);
// "<tool> -a disablesleep 1" (or 0).
QString commandLine(const QString& pmsetPath, bool prevented);
// pkexec's end: 0 is done, 126 (the prompt was dismissed) is cancelled, anything else failed
// with what it printed, or "Status {status}" when it printed nothing.
Outcome outcomeOf(int status, const QString& printed);
// Returns why the direction's tool or pkexec cannot run (InstalledTool::problem, else the
// system's description of the error) without asking for anything; the completion is then
// never called. Otherwise the completion receives the outcome on the main thread.
std::optional<QString> setPrevented(const QString& pkexecPath, const QString& pmsetPath, bool prevented,
    std::function<void(const Outcome&)> completion);

} // namespace LidSleep
