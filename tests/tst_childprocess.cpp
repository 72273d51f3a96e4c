/*
 * Starts real /bin/sh and /bin/sleep children through ChildProcess and checks how launches, ends,
 * signals, captured text and reaping show up in the object. A typical test attaches a QSignalSpy,
 * and an Output where the text matters, before it calls start, then runs the event loop until
 * finished arrives. Functions ending in _data supply the rows for the test of the same name. Where
 * a child has to pause, it polls for a file that the test creates once it has seen enough, so the
 * order of events does not hang on timing.
 */
#include "platform/ChildProcess.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class ChildProcessTest : public QObject {
    Q_OBJECT

private slots:
    void reportsTheEnd_data();
    void reportsTheEnd();
    void failsAtOnceWithTheSystemsMessage();
    void startsOnlyOnce();
    void endsOnRequest_data();
    void endsOnRequest();
    void capturesBothStreamsInOrder();
    void givesTheChildOnlyTheStandardStreams_data();
    void givesTheChildOnlyTheStandardStreams();
    void keepsACharacterSplitBetweenReadsWhole();
    void deliversOutputWrittenJustBeforeTheEnd();
    void deliversOutputOfProcessesLeftBehind();
    void reapsAChildThatOutlivesItsOwner();
    void reapsAnEndedChildOnDestruction();
};

namespace {

const QString shell = u"/bin/sh"_s;

// Collects everything a child prints.
struct Output {
    // The connection has no context object, so it lasts as long as the process. The lambda writes
    // through this: an Output must stay at its address and be alive whenever text can still
    // arrive.
    explicit Output(ChildProcess& process)
    {
        QObject::connect(&process, &ChildProcess::outputReceived, [this](const QString& chunk) {
            text += chunk;
            ++chunks;
        });
    }
    QString text;
    // Counts signals, not lines, so a test can tell text that came in one piece from text that
    // came in several.
    int chunks = 0;
};

// The launch error, empty when the child started.
QString launchError(const std::optional<QString>& error)
{
    // An error with an empty text would look like a successful start here; a failing comparison
    // prints the message.
    return error.value_or(QString());
}

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and just asks whether the ID can be signalled; EPERM means it
    // exists but belongs to another user. A zombie still counts as existing, so false also proves
    // that the child was reaped.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void ChildProcessTest::reportsTheEnd_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << u"exit 0"_s << false << 0;
    QTest::newRow("failure") << u"exit 1"_s << false << 1;
    QTest::newRow("large status") << u"exit 255"_s << false << 255;
    // $$ is the shell's own ID, so the shell itself dies by signal 15 instead of returning an exit
    // status.
    QTest::newRow("own SIGTERM") << u"kill -TERM $$"_s << true << 15;
    QTest::newRow("SIGKILL") << u"kill -KILL $$"_s << true << 9;
    // SIGQUIT dumps core by default; the limit of 0 asks for no core file.
    QTest::newRow("quit signal") << u"ulimit -c 0; kill -QUIT $$"_s << true << 3;
}

void ChildProcessTest::reportsTheEnd()
{
    QFETCH(QString, script);
    QFETCH(bool, bySignal);
    QFETCH(int, status);

    ChildProcess process;
    QSignalSpy finished(&process, &ChildProcess::finished);
    QCOMPARE(
        launchError(process.start(shell, {u"-c"_s, script}, ChildProcess::OutputMode::capture)), QString());
    QVERIFY(process.pid() > 0);
    // The script may be over by now, yet the object must still say running: its state changes when
    // the event loop handles the end.
    QVERIFY(process.isRunning());
    QVERIFY(finished.wait());
    QCOMPARE(finished.size(), 1);
    QVERIFY(!process.isRunning());
    QCOMPARE(process.endedBySignal(), bySignal);
    QCOMPARE(process.terminationStatus(), status);
    // pid() keeps its value after the end, and the child is already reaped when finished has
    // arrived.
    QVERIFY(!processExists(process.pid()));
}

void ChildProcessTest::failsAtOnceWithTheSystemsMessage()
{
    const QTemporaryDir directory;
    // A path that does not exist gives ENOENT; a directory exists but cannot be executed, which
    // gives EACCES.
    for (const auto& [program, error] :
        {std::pair {directory.filePath(u"missing"_s), ENOENT}, std::pair {directory.path(), EACCES}}) {
        ChildProcess process;
        QSignalSpy finished(&process, &ChildProcess::finished);
        QCOMPARE(launchError(process.start(program, {}, ChildProcess::OutputMode::capture)),
            QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(process.pid(), 0);
        QVERIFY(!process.isRunning());
        // Leaves time for a finished signal that would come late; a failed launch must not send
        // one.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 0);
    }
}

void ChildProcessTest::startsOnlyOnce()
{
    ChildProcess process;
    QSignalSpy finished(&process, &ChildProcess::finished);
    QCOMPARE(launchError(process.start(shell, {u"-c"_s, u"exit 0"_s}, ChildProcess::OutputMode::discard)),
        QString());
    const qint32 pid = process.pid();
    // The second start must return an error and leave the first child's ID and its finished signal
    // alone.
    QVERIFY(process.start(shell, {u"-c"_s, u"exit 0"_s}, ChildProcess::OutputMode::discard).has_value());
    QCOMPARE(process.pid(), pid);
    QVERIFY(finished.wait());
}

void ChildProcessTest::endsOnRequest_data()
{
    QTest::addColumn<bool>("forcefully");
    QTest::addColumn<int>("signal");
    QTest::newRow("terminate") << false << SIGTERM;
    QTest::newRow("kill") << true << SIGKILL;
}

void ChildProcessTest::endsOnRequest()
{
    QFETCH(bool, forcefully);
    QFETCH(int, signal);

    ChildProcess process;
    QSignalSpy finished(&process, &ChildProcess::finished);
    // Runs sleep without a shell, so the signal reaches the very process whose end is reported.
    QCOMPARE(
        launchError(process.start(u"/bin/sleep"_s, {u"30"_s}, ChildProcess::OutputMode::capture)), QString());
    forcefully ? process.kill() : process.terminate();
    QVERIFY(finished.wait());
    QVERIFY(process.endedBySignal());
    QCOMPARE(process.terminationStatus(), signal);

    // Once ended, signals go nowhere (the ID may already belong to someone else).
    process.terminate();
    process.kill();
}

void ChildProcessTest::capturesBothStreamsInOrder()
{
    ChildProcess process;
    Output output(process);
    QSignalSpy finished(&process, &ChildProcess::finished);
    // The closing cat reads standard input to its end, so the script finishes in time only if that
    // input is empty. "err" between the two other lines shows that both streams keep their common
    // order.
    QCOMPARE(launchError(process.start(shell, {u"-c"_s, u"echo out; echo err >&2; echo out again; cat"_s},
                 ChildProcess::OutputMode::capture)),
        QString());
    QVERIFY(finished.wait());
    QCOMPARE(output.text, u"out\nerr\nout again\n"_s);
    QCOMPARE(process.terminationStatus(), 0);
}

void ChildProcessTest::givesTheChildOnlyTheStandardStreams_data()
{
    QTest::addColumn<ChildProcess::OutputMode>("mode");
    QTest::addColumn<QString>("output");
    // The expected text names what descriptors 1 and 2 of the child lead to: a pipe is captured,
    // /dev/null is dropped.
    QTest::newRow("capture") << ChildProcess::OutputMode::capture << u"pipe pipe"_s;
    QTest::newRow("errors only") << ChildProcess::OutputMode::captureErrors << u"/dev/null pipe"_s;
    QTest::newRow("discard") << ChildProcess::OutputMode::discard << u"/dev/null /dev/null"_s;
}

void ChildProcessTest::givesTheChildOnlyTheStandardStreams()
{
    QFETCH(ChildProcess::OutputMode, mode);
    QFETCH(QString, output);

    // A descriptor of ours without close-on-exec must not reach the child.
    const int leaked = dup(STDIN_FILENO);
    // Numbers 0 to 2 are the child's standard streams, so a lower number would prove nothing about
    // leaks.
    QVERIFY(leaked > STDERR_FILENO);
    // Neither must an ignored or blocked signal.
    const auto previous = std::signal(SIGTERM, SIG_IGN);

    // The exit status tells which check failed: 2 for standard input, 3 for the leaked descriptor,
    // 4 for an ignored signal. $$ stays the main shell's ID inside $( ), so kind looks at that
    // shell's streams and not at the substitution's pipe. Bit n-1 of SigIgn stands for signal n;
    // the mask keeps signals 1 to 31.
    const QString script = uR"sh(
        kind() { case "$(readlink /proc/$$/fd/$1)" in pipe:*) echo pipe;; *) readlink /proc/$$/fd/$1;; esac; }
        [ "$(readlink /proc/$$/fd/0)" = /dev/null ] || exit 2
        [ -e /proc/$$/fd/%1 ] && exit 3
        ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status)
        [ $((0x$ignored & 0x7fffffff)) -eq 0 ] || exit 4
        echo $(kind 1) $(kind 2) > "$1"
        exit 0)sh"_s.arg(leaked);
    const QTemporaryDir directory;
    const QString report = directory.filePath(u"report"_s);

    ChildProcess process;
    QSignalSpy finished(&process, &ChildProcess::finished);
    // "sh" becomes $0, which makes the report path $1. The result goes to a file because some
    // modes drop standard output.
    const auto error = process.start(shell, {u"-c"_s, script, u"sh"_s, report}, mode);
    // Undone before the first comparison: a failing QCOMPARE returns at once and would leave
    // SIGTERM ignored for later tests.
    std::signal(SIGTERM, previous);
    close(leaked);
    QCOMPARE(launchError(error), QString());
    QVERIFY(finished.wait());
    QCOMPARE(process.terminationStatus(), 0);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), output);
}

void ChildProcessTest::keepsACharacterSplitBetweenReadsWhole()
{
    // The child writes half of an "ä", waits until the test has seen what came before it, then
    // the other half, an invalid byte, and finally a character it never completes.
    const QTemporaryDir directory;
    const QString go = directory.filePath(u"go"_s);
    ChildProcess process;
    Output output(process);
    QSignalSpy finished(&process, &ChildProcess::finished);
    QCOMPARE(
        launchError(process.start(shell,
            {u"-c"_s,
                uR"(printf 'ok \303'; while [ ! -e "$1" ]; do sleep 0.01; done; printf '\244 \377\n\342\202')"_s,
                u"sh"_s, go},
            ChildProcess::OutputMode::capture)),
        QString());
    QTRY_COMPARE(output.text, u"ok "_s);
    // The half character is held back without a signal of its own.
    QCOMPARE(output.chunks, 1);
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QVERIFY(finished.wait());
    // The pipe may reach its end after finished, and just then can the incomplete last character
    // be given up.
    QTRY_VERIFY(!process.isReadingOutput());
    // \303\244 joins to ä, \377 cannot occur in UTF-8 and becomes U+FFFD, and the two bytes
    // \342\202 of a three-byte character become a single U+FFFD.
    QCOMPARE(output.text, u"ok \u00e4 \uFFFD\n\uFFFD"_s);
}

void ChildProcessTest::deliversOutputWrittenJustBeforeTheEnd()
{
    // Lots of output right before the end: all of it precedes the end signal.
    ChildProcess process;
    Output output(process);
    QString seenAtEnd;
    // Copies the text at the moment of the signal; output that came afterwards would otherwise
    // hide a wrong order.
    connect(&process, &ChildProcess::finished, this, [&] { seenAtEnd = output.text; });
    QSignalSpy finished(&process, &ChildProcess::finished);
    QCOMPARE(
        launchError(process.start(shell, {u"-c"_s, u"seq 1 20000"_s}, ChildProcess::OutputMode::capture)),
        QString());
    QVERIFY(finished.wait());
    // The numbers make 108,894 bytes, more than a usual 64 KiB pipe holds, so reading has to go on
    // while the child writes.
    QCOMPARE(seenAtEnd.count(u'\n'), 20000);
    QVERIFY(seenAtEnd.endsWith(u"\n20000\n"_s));
}

void ChildProcessTest::deliversOutputOfProcessesLeftBehind()
{
    const QTemporaryDir directory;
    const QString go = directory.filePath(u"go"_s);
    ChildProcess process;
    Output output(process);
    QString seenAtEnd;
    connect(&process, &ChildProcess::finished, this, [&] { seenAtEnd = output.text; });
    QSignalSpy finished(&process, &ChildProcess::finished);
    // The background subshell inherits the pipe and keeps it open after the shell has exited;
    // finished must not wait for it to close.
    QCOMPARE(launchError(process.start(shell,
                 {u"-c"_s, uR"((while [ ! -e "$1" ]; do sleep 0.01; done; echo late) & echo early)"_s,
                     u"sh"_s, go},
                 ChildProcess::OutputMode::capture)),
        QString());
    QVERIFY(finished.wait());
    QCOMPARE(seenAtEnd, u"early\n"_s);
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));
    QTRY_COMPARE(output.text, u"early\nlate\n"_s);
    // The later end of the pipe must not report the end a second time.
    QCOMPARE(finished.size(), 1);
}

void ChildProcessTest::reapsAChildThatOutlivesItsOwner()
{
    pid_t pid = 0;
    {
        ChildProcess process;
        QCOMPARE(launchError(process.start(u"/bin/sleep"_s, {u"30"_s}, ChildProcess::OutputMode::capture)),
            QString());
        pid = process.pid();
    }
    // Left alone, not ended by the owner's destruction ...
    QTest::qWait(50);
    QVERIFY(processExists(pid));
    // ... and reaped once it ends, so no zombie stays.
    QCOMPARE(::kill(pid, SIGKILL), 0);
    QTRY_VERIFY(!processExists(pid));
}

void ChildProcessTest::reapsAnEndedChildOnDestruction()
{
    pid_t pid = 0;
    {
        ChildProcess process;
        QCOMPARE(launchError(process.start(shell, {u"-c"_s, u"exit 0"_s}, ChildProcess::OutputMode::discard)),
            QString());
        pid = process.pid();
        // Wait for the end without reaping and without giving the event loop a chance.
        siginfo_t info {};
        // WNOWAIT leaves the child waitable, and the blocking call handles no Qt events, so the
        // owner cannot have noticed the end before its destructor runs.
        QCOMPARE(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
    }
    // Checked without a retry: the destructor itself has to reap.
    QVERIFY(!processExists(pid));
}

QTEST_GUILESS_MAIN(ChildProcessTest)
#include "tst_childprocess.moc"
