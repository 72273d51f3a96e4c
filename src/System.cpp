/*
 * Reads the process table under /proc and runs the system's power commands as child processes. The
 * lookups open their /proc files afresh at each call, so two calls can see different states; all
 * they share is the resolver for application names. The power commands check their program first,
 * start it and return without waiting. A returned text means that the completion will not be
 * called, while no text means that the result arrives later through the completion. For the lid
 * setting, the displayed line and the arguments given to pkexec come from the same list.
 */
#include "System.h"

#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

namespace ProcessLookup {
namespace {

constexpr qsizetype maximumChildren = 256;

// Created at the first use and handed out by reference, so setApplicationNameResolver replaces the
// very object that `name` asks.
ApplicationNameResolver& applicationNameResolver()
{
    static ApplicationNameResolver resolver;
    return resolver;
}

QString procPath(qint32 pid)
{
    return u"/proc/"_s + QString::number(pid);
}

// The direct children as the kernel lists them for each thread of the process.
QList<qint32> directChildren(qint32 of)
{
    QList<qint32> children;
    const QDir tasks(procPath(of) + u"/task"_s);
    QList<qint32> threads;
    for (const QString& entry : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        bool isNumber = false;
        const qint32 thread = entry.toInt(&isNumber);
        if (isNumber)
            threads.append(thread);
    }
    // Sorted as numbers, so thread 9 comes before thread 10, which an order by text would reverse.
    std::sort(threads.begin(), threads.end());

    for (const qint32 thread : threads) {
        QFile file(tasks.filePath(QString::number(thread) + u"/children"_s));
        // A thread can end between the listing and this read; its file is then gone and the other
        // threads still count.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The kernel puts a space after each ID, so "12 34 " splits into 12, 34 and an empty word
        // that fails the number test.
        for (const QByteArray& word : file.readAll().split(' ')) {
            bool isNumber = false;
            const qint32 child = word.trimmed().toInt(&isNumber);
            if (isNumber && child > 0)
                children.append(child);
            // Tested after each word and across all threads together. At most one child is added
            // between two tests, so comparing for equality is enough to stop at the limit.
            if (children.size() == maximumChildren)
                return children;
        }
    }
    return children;
}

// Goes depth first and adds a child only after everything below it. If 1 has the children 2 and 4,
// and 2 has the child 3, the result for 1 is 3, 2, 4; the starting process itself is not in it.
void appendDescendants(qint32 of, QList<qint32>& result)
{
    for (const qint32 child : directChildren(of)) {
        appendDescendants(child, result);
        result.append(child);
    }
}

} // namespace

QList<qint32> descendants(qint32 of)
{
    QList<qint32> result;
    if (of > 0)
        appendDescendants(of, result);
    return result;
}

std::optional<QString> name(qint32 of)
{
    if (of <= 0)
        return std::nullopt;
    // An empty std::function tests as false here; calling it would throw. A resolver that knows no
    // name for the process falls through to the kernel's name.
    if (const ApplicationNameResolver& resolver = applicationNameResolver()) {
        if (std::optional<QString> applicationName = resolver(of))
            return applicationName;
    }
    return processName(of);
}

std::optional<QString> processName(qint32 of)
{
    if (of <= 0)
        return std::nullopt;
    QFile comm(procPath(of) + u"/comm"_s);
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = comm.readAll();
    // The kernel ends the name with a line feed. Only that one character is cut, so spaces that
    // belong to the name stay.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

bool exists(qint32 pid)
{
    // Signal 0 delivers nothing and only tests whether the process could be signalled. EPERM means
    // that it is there but belongs to someone else.
    if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM))
        return false;
    // An ended process waits in the table until its parent reaps it; it no longer runs.
    QFile stat(procPath(pid) + u"/stat"_s);
    // Without a readable stat file the answer of the signal test stands.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses can itself hold spaces and parentheses, so the search starts from
    // the last closing one. In "42 (a) b) S 1" the state is two characters after it, S. A line too
    // short for that counts as running.
    const qsizetype nameEnd = line.lastIndexOf(')');
    const char state = nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : 'R';
    return state != 'Z' && state != 'X';
}

void setApplicationNameResolver(ApplicationNameResolver resolver)
{
    applicationNameResolver() = std::move(resolver);
}

} // namespace ProcessLookup

namespace Shell {

QString commandLine(const QStringList& arguments)
{
    static const QRegularExpression needsQuotes(u"[^A-Za-z0-9_\\-./=:,+@%]"_s);
    QStringList words;
    words.reserve(arguments.size());
    for (const QString& argument : arguments) {
        // An empty argument needs quotes to remain visible as a word. A single quote cannot stand
        // inside single quotes, so it closes them, adds an escaped quote and opens them again:
        // it's becomes 'it'\''s'.
        if (argument.isEmpty())
            words.append(u"''"_s);
        else if (argument.contains(needsQuotes))
            words.append(u'\'' + QString(argument).replace(u'\'', u"'\\''"_s) + u'\'');
        else
            words.append(argument);
    }
    return words.join(u' ');
}

} // namespace Shell

namespace InstalledTool {

std::optional<QString> problem(const QString& path)
{
    const QFileInfo tool(path);
    // Links are followed, so a link whose target is gone counts as missing.
    if (!tool.exists())
        return u"%1 fehlt – die Installation ist unvollständig."_s.arg(path);
    if (!tool.isFile() || !tool.isExecutable())
        return u"%1 ist nicht ausführbar – die Installation ist unvollständig."_s.arg(path);
    return std::nullopt;
}

} // namespace InstalledTool

namespace {

// Runs a system command once: the completion receives its exit status (or the number of the
// signal that ended it) and what it printed in `mode`; the process object goes by itself.
std::optional<QString> runOnce(const QString& program, const QStringList& arguments,
    ChildProcess::OutputMode mode, std::function<void(int status, const QString& printed)> completion)
{
    if (std::optional<QString> problem = InstalledTool::problem(program))
        return problem;
    // The application object is the parent, so a process object still present at shutdown is
    // deleted with it.
    auto* process = new ChildProcess(QCoreApplication::instance());
    auto printed = std::make_shared<QString>();
    // Connected before the start, so no output can arrive unheard. The text is shared because this
    // lambda fills it and the one for the end reads it.
    QObject::connect(process, &ChildProcess::outputReceived, process,
        [printed](const QString& text) { *printed += text; });
    // The lambda that would delete the process is not connected yet, so a failed start has to free
    // it here.
    if (std::optional<QString> error = process->start(program, arguments, mode)) {
        delete process;
        return error;
    }
    QObject::connect(
        process, &ChildProcess::finished, process, [process, printed, completion = std::move(completion)] {
            // This runs inside a signal of the process object, so the deletion is left to the
            // event loop. The object is still valid when its status is read next.
            process->deleteLater();
            completion(process->terminationStatus(), *printed);
        });
    return std::nullopt;
}

} // namespace

namespace SystemSleep {

std::optional<QString> now(const QString& toolPath, std::function<void(int status)> completion)
{
    return runOnce(toolPath, {u"sleepnow"_s}, ChildProcess::OutputMode::discard,
        [completion = std::move(completion)](int status, const QString&) { completion(status); });
}

} // namespace SystemSleep

namespace LidSleep {
namespace {

constexpr int dismissedStatus = 126;

// The power tool of one direction with its arguments.
QStringList invocation(const QString& pmsetPath, bool prevented)
{
    return {toolPath(pmsetPath, prevented), u"-a"_s, u"disablesleep"_s, prevented ? u"1"_s : u"0"_s};
}

} // namespace

QString toolPath(const QString& pmsetPath, bool prevented)
{
    const QFileInfo pmset(pmsetPath);
    // The direction becomes a directory beside the tool: "/opt/x/pmset" gives
    // "/opt/x/stay-awake/pmset" or "/opt/x/allow-sleep/pmset".
    return pmset.path() + (prevented ? u"/stay-awake/"_s : u"/allow-sleep/"_s) + pmset.fileName();
}

QString commandLine(const QString& pmsetPath, bool prevented)
{
    return Shell::commandLine(invocation(pmsetPath, prevented));
}

Outcome outcomeOf(int status, const QString& printed)
{
    if (status == 0)
        return {Outcome::Kind::done, {}};
    if (status == dismissedStatus)
        return {Outcome::Kind::cancelled, {}};
    // Output of nothing but white space counts as none, so a status of 1 then gives "Status 1".
    const QString reason = printed.trimmed();
    return {Outcome::Kind::failed, reason.isEmpty() ? u"Status %1"_s.arg(status) : reason};
}

std::optional<QString> setPrevented(const QString& pkexecPath, const QString& pmsetPath, bool prevented,
    std::function<void(const Outcome&)> completion)
{
    // Asking for the administrator's password is pointless when the tool cannot run.
    if (std::optional<QString> problem = InstalledTool::problem(toolPath(pmsetPath, prevented)))
        return problem;
    // The program started here is pkexec, which runOnce checks in turn; the power tool is only its
    // first argument.
    return runOnce(pkexecPath, invocation(pmsetPath, prevented), ChildProcess::OutputMode::captureErrors,
        [completion = std::move(completion)](
            int status, const QString& printed) { completion(outcomeOf(status, printed)); });
}

} // namespace LidSleep
