/*
 * Runs the built caffeinate tool as a separate process on two private buses and checks which locks
 * it takes, when it gives them back and how it ends. The buses start once for the whole run, while
 * the fake services on them are made anew for each test, so their records begin empty. The fakes
 * live in this process, so its event loop must turn for them to answer; the QTRY macros see to
 * that. A typical test starts the tool, waits until the fakes show the expected locks, lets the
 * tool end, then checks exit status, error lines and what the fakes recorded.
 */
#include "FakeGnomeSessionManager.h"
#include "FakeLogind.h"
#include "FakePortal.h"
#include "FakePowerManagement.h"
#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "ToolRun.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

namespace {

// The macro must expand to a string literal, as it is joined with the file name at compile time.
const QString caffeinatePath = QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate");

}

// A method ending in _data supplies the rows for the test it is named after. QtTest runs init and
// cleanup around every row, not just once per test method.
class TestCaffeinate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void badArgumentsEndAtOnce_data();
    void badArgumentsEndAtOnce();
    void helpPrintsTheUsage_data();
    void helpPrintsTheUsage();
    void eachFlagTakesItsLocksForTheWholeRun_data();
    void eachFlagTakesItsLocksForTheWholeRun();
    void signalEndReleasesLocksAndDiesBySameSignal_data();
    void signalEndReleasesLocksAndDiesBySameSignal();
    void signalIsPassedToTheUtility();
    void endsWhenTheWaitedProcessEnds();
    void waitForAProcessThatIsGoneEndsAtOnce();
    void utilityStatusAndOutputPassThrough_data();
    void utilityStatusAndOutputPassThrough();
    void neverOutlivesItsParent();
    void missingBusCostsOneLinePerLock_data();
    void missingBusCostsOneLinePerLock();
    void refusedLockCostsOneLineAndTheRunGoesOn();
    void desktopRoutesAreTriedInOrderAndReleased_data();
    void desktopRoutesAreTriedInOrderAndReleased();

private:
    // "asked" covers the whole run, including refused and returned locks; "held" is only what is
    // open at the moment of the call.
    enum class DesktopLocks { asked, held };
    std::unique_ptr<QProcess> startTool(const QStringList& arguments, const QProcessEnvironment& environment);
    std::unique_ptr<QProcess> startTool(const QStringList& arguments);
    void verifyAllReleased();
    bool serveDesktop(const QStringList& services);
    QStringList desktopLocks(DesktopLocks which) const;

    // The order of these members matters: they are destroyed from last to first, so the fakes go
    // before their connections and the connections before the buses.
    PrivateBus systemBus;
    PrivateBus sessionBus;
    // QDBusConnection has no default constructor, so both start as unconnected placeholders until
    // initTestCase assigns the real ones.
    QDBusConnection systemConnection {QString()};
    QDBusConnection sessionConnection {QString()};
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    // These three stay null unless serveDesktop makes them, so code that reads them has to check
    // first.
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<FakeGnomeSessionManager> sessionManager;
    std::unique_ptr<FakePowerManagement> powerManagement;
};

void TestCaffeinate::initTestCase()
{
    // A failure in initTestCase skips all tests, so a tool that was not built is reported once
    // here and not by every test.
    QVERIFY(QFile::exists(caffeinatePath));
    QVERIFY(systemBus.start());
    QVERIFY(sessionBus.start());
    systemConnection = systemBus.connect(u"fake-system"_s);
    sessionConnection = sessionBus.connect(u"fake-session"_s);
    QVERIFY(systemConnection.isConnected());
    QVERIFY(sessionConnection.isConnected());
}

void TestCaffeinate::init()
{
    // Only logind and the screen saver are there by default. Tests that need other desktop
    // services, or fewer, change this through serveDesktop or by resetting a fake.
    logind = std::make_unique<FakeLogind>(systemConnection);
    screenSaver = std::make_unique<FakeScreenSaver>(sessionConnection);
    QVERIFY(logind->isRegistered());
    QVERIFY(screenSaver->isRegistered());
}

void TestCaffeinate::cleanup()
{
    // Runs after a failed test too. Without the resets, the assignments in init would build each
    // new fake while the old one still existed, with both wanting the same place on the bus.
    logind.reset();
    screenSaver.reset();
    portal.reset();
    sessionManager.reset();
    powerManagement.reset();
}

// The caller owns the process. Should a test return early, the QProcess destructor kills a tool
// that is still running.
std::unique_ptr<QProcess> TestCaffeinate::startTool(
    const QStringList& arguments, const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(caffeinatePath, arguments);
    // Tests use processId() and state() straight after this call, and both need the process to
    // have started.
    process->waitForStarted();
    return process;
}

std::unique_ptr<QProcess> TestCaffeinate::startTool(const QStringList& arguments)
{
    return startTool(arguments, busEnvironment(systemBus.address(), sessionBus.address()));
}

// The releases reach the fakes through the bus and may arrive after the tool has ended, hence the
// retries. A failed check returns from this helper only: the test is marked as failed, but its
// remaining lines still run.
void TestCaffeinate::verifyAllReleased()
{
    QTRY_COMPARE(logind->heldLocks(), QStringList());
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), 0);
}

// The desktop's services the names list, and no others on the session bus.
bool TestCaffeinate::serveDesktop(const QStringList& services)
{
    // init has already made the screen saver, so it is taken away when not listed, while the
    // others are added when listed.
    if (!services.contains(u"screen saver"_s))
        screenSaver.reset();
    // Both names lead to the same fake; the refusing one records the request but turns it down.
    if (services.contains(u"portal"_s) || services.contains(u"refusing portal"_s)) {
        portal = std::make_unique<FakePortal>(sessionConnection);
        if (services.contains(u"refusing portal"_s))
            portal->setRefusal(u"Inhibiting is not supported here"_s);
    }
    if (services.contains(u"session manager"_s))
        sessionManager = std::make_unique<FakeGnomeSessionManager>(sessionConnection);
    if (services.contains(u"power management"_s))
        powerManagement = std::make_unique<FakePowerManagement>(sessionConnection);
    // A service that was not requested counts as fine; only one that was made and could not
    // register gives false.
    return (!portal || portal->isRegistered()) && (!sessionManager || sessionManager->isRegistered())
        && (!powerManagement || powerManagement->isRegistered());
}

// What the desktop was asked for ("portal 8", "session manager 4", "screen saver",
// "power management"; " refused" marks a refusal), or what it still holds; sorted.
QStringList TestCaffeinate::desktopLocks(DesktopLocks which) const
{
    const bool all = which == DesktopLocks::asked;
    QStringList locks;
    if (portal) {
        // A request with flags 8 that was turned down reads "portal 8 refused" under "asked" and
        // is left out under "held", as is one closed since.
        for (const FakePortal::Inhibition& inhibition : portal->inhibitions()) {
            if (all || (!inhibition.refused && !inhibition.closed))
                locks.append(u"portal %1%2"_s.arg(inhibition.flags)
                                 .arg(inhibition.refused ? u" refused"_s : QString()));
        }
    }
    if (sessionManager) {
        for (const FakeGnomeSessionManager::Inhibitor& inhibitor : sessionManager->inhibitors())
            if (all || !inhibitor.released)
                locks.append(u"session manager %1"_s.arg(inhibitor.flags));
    }
    if (powerManagement) {
        for (const FakePowerManagement::Inhibitor& inhibitor : powerManagement->inhibitors())
            if (all || !inhibitor.released)
                locks.append(u"power management"_s);
    }
    if (screenSaver) {
        // The screen saver entries carry no flags, so only their number matters: two calls give
        // "screen saver" twice.
        const qsizetype count = all ? screenSaver->inhibitCalls() : screenSaver->activeInhibitions().size();
        for (qsizetype index = 0; index < count; ++index)
            locks.append(u"screen saver"_s);
    }
    // The entries were gathered service by service, not in the order of the calls. Sorting gives a
    // fixed order to compare with, so a caller must sort its expected list too.
    locks.sort();
    return locks;
}

void TestCaffeinate::badArgumentsEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList {u"-x"_s};
    // Two valid letters come before the wrong one, so this row shows that no lock is taken before
    // all arguments have been checked.
    QTest::newRow("unknown letter among flags") << QStringList {u"-dix"_s};
    QTest::newRow("-t without value") << QStringList {u"-t"_s};
    QTest::newRow("-t not a number") << QStringList {u"-t"_s, u"abc"_s};
    QTest::newRow("-t negative") << QStringList {u"-t"_s, u"-1"_s};
    QTest::newRow("-t fraction") << QStringList {u"-t"_s, u"1.5"_s};
    // Common number parsers accept a leading plus, so this row demands a stricter check than a
    // successful conversion.
    QTest::newRow("-t with sign") << QStringList {u"-t"_s, u"+5"_s};
    // Twenty nines do not fit into 64 bits; the value must be rejected, not wrapped or cut to the
    // maximum.
    QTest::newRow("-t too large") << QStringList {u"-t"_s, u"99999999999999999999"_s};
    QTest::newRow("-w without value") << QStringList {u"-di"_s, u"-w"_s};
    QTest::newRow("-w not a number") << QStringList {u"-w"_s, u"abc"_s};
    // Zero names no single process; kill(), for one, takes it as the caller's own process group.
    QTest::newRow("-w zero") << QStringList {u"-w"_s, u"0"_s};
    QTest::newRow("-w negative") << QStringList {u"-w"_s, u"-3"_s};
    // This is 2 to the power of 32, which becomes 0 when cut to 32 bits, so the range must be
    // checked before narrowing.
    QTest::newRow("-w beyond 32 bits") << QStringList {u"-w"_s, u"4294967296"_s};
}

void TestCaffeinate::badArgumentsEndAtOnce()
{
    QFETCH(QStringList, arguments);
    const auto tool = startTool(arguments);
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 64);
    const QStringList lines = errorLines(*tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(u"caffeinate: "_s), qPrintable(lines.first()));
    QCOMPARE(tool->readAllStandardOutput(), QByteArray());
    // Delivers calls that may still be queued from the tool; without this, the zero counts below
    // could merely be early.
    QCoreApplication::processEvents();
    // The records include locks already given back, so even a short-lived one would fail here.
    QCOMPARE(logind->inhibitors().size(), 0);
    QCOMPARE(screenSaver->inhibitCalls(), 0);
}

void TestCaffeinate::helpPrintsTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-h") << QStringList {u"-h"_s};
    QTest::newRow("--help") << QStringList {u"--help"_s};
    // Help wins over valid flags in the same group and over the options that follow.
    QTest::newRow("-h among flags") << QStringList {u"-dh"_s, u"-t"_s, u"5"_s};
    // A utility is named as well, yet only the usage may appear on standard output.
    QTest::newRow("--help after options") << QStringList {u"-s"_s, u"--help"_s, u"sleep"_s, u"30"_s};
}

void TestCaffeinate::helpPrintsTheUsage()
{
    QFETCH(QStringList, arguments);
    const auto tool = startTool(arguments);
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    // Decoded as UTF-8 because the usage line contains an ellipsis character. Help goes to
    // standard output with status 0, whereas bad arguments give one line on standard error and
    // status 64.
    QCOMPARE(QString::fromUtf8(tool->readAllStandardOutput()),
        u"Aufruf: caffeinate [-dimsu] [-t Sekunden] [-w Prozess-ID] [Programm [Argumente …]]\n"_s);
    QCOMPARE(errorLines(*tool), QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(logind->inhibitors().size(), 0);
    QCOMPARE(screenSaver->inhibitCalls(), 0);
}

void TestCaffeinate::eachFlagTakesItsLocksForTheWholeRun_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("logindLocks");
    QTest::addColumn<int>("screenSaverInhibitions");
    QTest::addColumn<bool>("reportsUserActivity");
    // Without any flag the tool behaves as with -i.
    QTest::newRow("no flag: idle") << QStringList {} << QStringList {u"idle"_s} << 0 << false;
    QTest::newRow("-i") << QStringList {u"-i"_s} << QStringList {u"idle"_s} << 0 << false;
    QTest::newRow("-s") << QStringList {u"-s"_s} << QStringList {u"sleep"_s} << 0 << false;
    QTest::newRow("-d") << QStringList {u"-d"_s} << QStringList {} << 1 << false;
    // The flag is accepted without a lock and, as the test checks further down, without a warning.
    QTest::newRow("-m holds nothing") << QStringList {u"-m"_s} << QStringList {} << 0 << false;
    // Activity is reported by calls of its own and leaves no inhibition behind, hence 0 beside
    // true.
    QTest::newRow("-u") << QStringList {u"-u"_s} << QStringList {} << 0 << true;
    // The lists are compared element by element, so "idle" has to come before "sleep" here.
    QTest::newRow("-dimsu") << QStringList {u"-dimsu"_s} << QStringList {u"idle"_s, u"sleep"_s} << 1 << true;
    QTest::newRow("separate -d -s") << QStringList {u"-d"_s, u"-s"_s} << QStringList {u"sleep"_s} << 1
                                    << false;
}

void TestCaffeinate::eachFlagTakesItsLocksForTheWholeRun()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, logindLocks);
    QFETCH(int, screenSaverInhibitions);
    QFETCH(bool, reportsUserActivity);

    // One second leaves time to see the locks held and still lets the tool end by itself.
    const auto tool = startTool(flags + QStringList {u"-t"_s, u"1"_s});
    // A row that expects no locks passes these two checks at once, perhaps before the tool has
    // done anything. The totals taken after its end are what catch an unwanted lock there.
    QTRY_COMPARE(logind->heldLocks(), logindLocks);
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), screenSaverInhibitions);
    QCOMPARE(tool->state(), QProcess::Running);

    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    verifyAllReleased();
    // Counts the tool's own release calls; the empty list alone could also come from the client
    // having left the bus.
    QCOMPARE(screenSaver->unInhibitCalls(), screenSaverInhibitions);
    // How often activity is reported is left open; what counts is whether it happens at all.
    QCOMPARE(screenSaver->userActivityCalls() > 0, reportsUserActivity);

    QStringList asked;
    for (const FakeLogind::Inhibitor& inhibitor : logind->inhibitors()) {
        asked.append(inhibitor.what);
        // A "delay" lock in logind only postpones the action for a short time, so the mode has to
        // be "block".
        QCOMPARE(inhibitor.mode, u"block"_s);
        QVERIFY(!inhibitor.who.isEmpty());
        QVERIFY(!inhibitor.why.isEmpty());
    }
    QCOMPARE(asked, logindLocks);
    QCOMPARE(screenSaver->inhibitCalls(), screenSaverInhibitions);

    // The idle flag also asks the desktop; this bus has no portal and no session manager.
    const QStringList warnings = errorLines(*tool);
    // Even -dimsu gives a single line: -d finds the screen saver and -s needs only logind, so just
    // the desktop part of the idle lock fails. That line must name both services tried.
    if (logindLocks.contains(u"idle"_s)) {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(u"org.freedesktop.portal.Inhibit"_s)
                && warnings.first().contains(u"org.gnome.SessionManager"_s),
            qPrintable(warnings.first()));
    } else {
        QCOMPARE(warnings, QStringList());
    }
}

void TestCaffeinate::signalEndReleasesLocksAndDiesBySameSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGKILL: the descriptor closes with the process") << int(SIGKILL);
}

void TestCaffeinate::signalEndReleasesLocksAndDiesBySameSignal()
{
    QFETCH(int, signalNumber);
    const auto tool = startTool({u"-dis"_s});
    // The signal may only be sent once all locks are held, otherwise the test could pass with
    // nothing to release.
    QTRY_COMPARE(logind->heldLocks(), (QStringList {u"idle"_s, u"sleep"_s}));
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), 1);

    ::kill(static_cast<pid_t>(tool->processId()), signalNumber);
    QVERIFY(waitForEnd(*tool));
    // Qt reports death by a signal as CrashExit and on Unix gives the signal number as exit code.
    // A tool that caught SIGTERM and then exited with a status of its own would show NormalExit
    // and fail.
    QCOMPARE(tool->exitStatus(), QProcess::CrashExit);
    QCOMPARE(tool->exitCode(), signalNumber);
    verifyAllReleased();
    // SIGKILL cannot be caught, so the tool has no chance to call UnInhibit; the other signals
    // must lead to exactly one such call.
    if (signalNumber != SIGKILL)
        QCOMPARE(screenSaver->unInhibitCalls(), 1);
}

void TestCaffeinate::signalIsPassedToTheUtility()
{
    QTemporaryDir folder;
    const QString marker = folder.filePath(u"got-term"_s);
    const QString ready = folder.filePath(u"trap-set"_s);
    // The shell sleeps in the background because it runs a trap only once a foreground command has
    // ended, whereas wait is interrupted at once. On TERM it writes the first file, kills the
    // sleep and exits with 0; the second file tells that the trap is set.
    const QString script
        = u"trap 'echo > \"%1\"; kill $p; exit 0' TERM; echo > \"%2\"; sleep 30 & p=$!; wait"_s.arg(
            marker, ready);
    const auto tool = startTool({u"-s"_s, u"/bin/sh"_s, u"-c"_s, script});
    QTRY_COMPARE(logind->heldLocks(), QStringList {u"sleep"_s});
    // The lock says nothing about how far the shell has got. A signal sent before the trap is set
    // would kill it without leaving the marker.
    QTRY_VERIFY(QFile::exists(ready));

    tool->terminate();
    QVERIFY(waitForEnd(*tool));
    // The script exits with 0, yet the tool must still die by SIGTERM: the signal it received
    // outweighs the utility's status.
    QCOMPARE(tool->exitStatus(), QProcess::CrashExit);
    QCOMPARE(tool->exitCode(), int(SIGTERM));
    // The marker is written by another process, so it may appear slightly after the tool's end.
    QTRY_VERIFY(QFile::exists(marker));
    verifyAllReleased();
}

void TestCaffeinate::endsWhenTheWaitedProcessEnds()
{
    QProcess waited;
    // The awaited process is a child of this test and not of the tool, which therefore cannot
    // simply collect it with waitpid().
    waited.start(u"sleep"_s, {u"30"_s});
    QVERIFY(waited.waitForStarted());
    const auto tool = startTool({u"-s"_s, u"-w"_s, QString::number(waited.processId())});
    QTRY_COMPARE(logind->heldLocks(), QStringList {u"sleep"_s});
    // Gives a tool that ends too early time to do so; the check that follows would otherwise prove
    // little.
    QTest::qWait(300);
    QCOMPARE(tool->state(), QProcess::Running);

    waited.kill();
    // Also reaps the process. Until then it would remain as a zombie, and its pid would still
    // exist for the tool.
    QVERIFY(waited.waitForFinished());
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    verifyAllReleased();
}

void TestCaffeinate::waitForAProcessThatIsGoneEndsAtOnce()
{
    QProcess gone;
    gone.start(u"true"_s);
    QVERIFY(gone.waitForStarted());
    const qint64 gonePid = gone.processId();
    // Once reaped, the pid no longer belongs to this process, and the tool must take that as a
    // wait already fulfilled: status 0, not an argument error.
    QVERIFY(gone.waitForFinished());
    const auto tool = startTool({u"-s"_s, u"-w"_s, QString::number(gonePid)});
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    verifyAllReleased();
}

// All rows use -s, whose lock needs only logind. A flag with a desktop route missing on this bus
// would add a warning and spoil the exact comparison of standard error.
void TestCaffeinate::utilityStatusAndOutputPassThrough_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errors");
    QTest::newRow("exit status") << QStringList {u"-s"_s, u"/bin/sh"_s, u"-c"_s, u"exit 3"_s} << 3
                                 << QByteArray() << QByteArray();
    // Neither stream ends in a newline, so adding one or holding back the unfinished line would
    // show.
    QTest::newRow("output unchanged, partial last lines")
        << QStringList {u"-s"_s, u"/bin/sh"_s, u"-c"_s, u"printf 'a\\n\\tb'; printf 'c' >&2"_s} << 0
        << QByteArray("a\n\tb") << QByteArray("c");
    QTest::newRow("options after the utility are its own") << QStringList {u"-s"_s, u"/bin/echo"_s, u"-t"_s,
        u"5"_s} << 0 << QByteArray("-t 5\n") << QByteArray();
    // The tool swallows the "--" itself, so echo prints only "-d".
    QTest::newRow("-- ends the options")
        << QStringList {u"-s"_s, u"--"_s, u"/bin/echo"_s, u"-d"_s} << 0 << QByteArray("-d\n") << QByteArray();
    // The shell kills itself and the tool exits normally with 128 + 15 = 143. This differs from a
    // signal sent to the tool, which then dies by that signal.
    QTest::newRow("utility ended by a signal: 128 + n")
        << QStringList {u"-s"_s, u"/bin/sh"_s, u"-c"_s, u"kill -TERM $$"_s} << 128 + SIGTERM << QByteArray()
        << QByteArray();
}

void TestCaffeinate::utilityStatusAndOutputPassThrough()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);
    const auto tool = startTool(arguments);
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), status);
    QCOMPARE(tool->readAllStandardOutput(), output);
    QCOMPARE(tool->readAllStandardError(), errors);
    verifyAllReleased();
}

void TestCaffeinate::neverOutlivesItsParent()
{
    // A shell starts the tool and is then killed without a chance to pass anything on.
    QProcess parent;
    parent.setProcessEnvironment(busEnvironment(systemBus.address(), sessionBus.address()));
    // The path is passed as $0, which spares quoting it inside the script. The shell prints the
    // tool's pid from $! and then waits, so it is still the parent when it is killed.
    parent.start(u"/bin/sh"_s, {u"-c"_s, u"\"$0\" -dis & echo $!; wait"_s, caffeinatePath});
    QVERIFY(QTest::qWaitFor([&] { return parent.canReadLine(); }));
    // toLongLong() gives 0 for text that is not a number, which the next check rejects.
    const qint64 toolPid = parent.readLine().trimmed().toLongLong();
    QVERIFY(toolPid > 0);
    QTRY_COMPARE(logind->heldLocks(), (QStringList {u"idle"_s, u"sleep"_s}));
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), 1);

    // QProcess::kill() sends SIGKILL to the shell alone. With neither -t nor -w, only the loss of
    // its parent can make the tool end.
    parent.kill();
    QVERIFY(waitForEnd(parent));
    verifyAllReleased();
    // The tool is no child of this test, so its end can only be seen by asking for the pid, and it
    // may come a little after the locks are released.
    QTRY_VERIFY(!isRunning(toolPid));
}

void TestCaffeinate::missingBusCostsOneLinePerLock_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("-s without a system bus") << QStringList {u"-s"_s} << QStringList {u"Systembus"_s};
    QTest::newRow("-d without a session bus") << QStringList {u"-d"_s} << QStringList {u"Sitzungsbus"_s};
    QTest::newRow("-u without a session bus") << QStringList {u"-u"_s} << QStringList {u"Sitzungsbus"_s};
    // -d needs the session bus, and -i needs the system bus for logind and the session bus for the
    // desktop: three locks, three lines, two of them about the session bus.
    QTest::newRow("-di without any bus")
        << QStringList {u"-di"_s} << QStringList {u"Systembus"_s, u"Sitzungsbus"_s, u"Sitzungsbus"_s};
}

void TestCaffeinate::missingBusCostsOneLinePerLock()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, missing);
    // A time of 0 is valid and ends the run at once, so only the failed attempts are left to look
    // at.
    const auto tool = startTool(flags + QStringList {u"-t"_s, u"0"_s}, busEnvironment(QString(), QString()));
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    const QStringList lines = errorLines(*tool);
    QCOMPARE(lines.size(), missing.size());
    // Repeats count: "Sitzungsbus" listed twice must be found in exactly two lines. It is then
    // checked twice, which changes nothing.
    for (const QString& bus : missing)
        QVERIFY2(lines.filter(bus).size() == missing.count(bus), qPrintable(lines.join(u'\n')));
}

void TestCaffeinate::refusedLockCostsOneLineAndTheRunGoesOn()
{
    logind.reset(); // the system bus is there, logind is not
    const auto tool = startTool({u"-ds"_s, u"-t"_s, u"1"_s});
    // The screen lock must be taken although the sleep lock failed, so one failure may not stop
    // the others.
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), 1);
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);
    const QStringList lines = errorLines(*tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(u"org.freedesktop.login1"_s), qPrintable(lines.first()));
    // verifyAllReleased cannot be used here, as it reads logind, which this test has reset to
    // null.
    QTRY_COMPARE(screenSaver->activeInhibitions().size(), 0);
}

void TestCaffeinate::desktopRoutesAreTriedInOrderAndReleased_data()
{
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("notTaken");
    // These texts must match the tool's own messages, since the test searches its error lines for
    // them.
    const QString sleepLock = u"Ruhezustand (Arbeitsumgebung)"_s;
    const QString screenLock = u"Bildschirm (Arbeitsumgebung)"_s;
    QTest::newRow("portal first: suspend flag 4 for -i, idle flag 8 for -d")
        << QStringList {u"portal"_s, u"session manager"_s, u"screen saver"_s, u"power management"_s}
        << u"-di"_s << QStringList {u"portal 4"_s, u"portal 8"_s} << QStringList {};
    // The power manager is served as well but missing from the expected requests: once a route has
    // taken the lock, later ones are not asked.
    QTest::newRow("no portal: GNOME's session manager for -i")
        << QStringList {u"session manager"_s, u"power management"_s} << u"-i"_s
        << QStringList {u"session manager 4"_s} << QStringList {};
    QTest::newRow("power manager last for -i") << QStringList {u"power management"_s} << u"-i"_s
                                               << QStringList {u"power management"_s} << QStringList {};
    QTest::newRow("power manager does not keep the screen on for -d")
        << QStringList {u"power management"_s} << u"-d"_s << QStringList {} << QStringList {screenLock};
    // Refused requests still count as asked. After them -i goes to the session manager and -d to
    // the screen saver, so the two flags do not share one list of routes.
    QTest::newRow("refusing portal: next route for each")
        << QStringList {u"refusing portal"_s, u"session manager"_s, u"screen saver"_s} << u"-di"_s
        << QStringList {u"portal 4 refused"_s, u"portal 8 refused"_s, u"session manager 4"_s,
               u"screen saver"_s}
        << QStringList {};
    QTest::newRow("none of them: one line per lock")
        << QStringList {} << u"-di"_s << QStringList {} << QStringList {sleepLock, screenLock};
}

void TestCaffeinate::desktopRoutesAreTriedInOrderAndReleased()
{
    QFETCH(QStringList, services);
    QFETCH(QString, flags);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, notTaken);
    QVERIFY(serveDesktop(services));
    // desktopLocks returns sorted text, so the expected list is sorted before the comparison, and
    // "held" built from it keeps that order.
    asked.sort();
    QStringList held;
    // For the refusing portal, four requests are expected but only "screen saver" and "session
    // manager 4" remain as held.
    for (const QString& lock : std::as_const(asked))
        if (!lock.endsWith(u" refused"_s))
            held.append(lock);

    const auto tool = startTool({flags, u"-t"_s, u"1"_s});
    QTRY_COMPARE(desktopLocks(DesktopLocks::held), held);
    QVERIFY(waitForEnd(*tool));
    QCOMPARE(tool->exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool->exitCode(), 0);

    // Given back by the tool's own calls: these fakes keep what a vanished client held.
    QTRY_COMPARE(desktopLocks(DesktopLocks::held), QStringList());
    // Read after the tool's end, so it covers the whole run and would show a route asked without
    // need.
    QCOMPARE(desktopLocks(DesktopLocks::asked), asked);
    if (screenSaver)
        QCOMPARE(screenSaver->unInhibitCalls(), screenSaver->inhibitCalls());

    if (portal) {
        for (const FakePortal::Inhibition& inhibition : portal->inhibitions()) {
            // A command-line tool has no window to name, so the portal gets an empty one and the
            // session manager gets 0.
            QCOMPARE(inhibition.window, QString());
            QVERIFY(!inhibition.reason.isEmpty());
        }
    }
    if (sessionManager) {
        for (const FakeGnomeSessionManager::Inhibitor& inhibitor : sessionManager->inhibitors()) {
            QCOMPARE(inhibitor.toplevelXid, 0u);
            QVERIFY(!inhibitor.appId.isEmpty() && !inhibitor.reason.isEmpty());
        }
    }
    if (powerManagement) {
        for (const FakePowerManagement::Inhibitor& inhibitor : powerManagement->inhibitors())
            QVERIFY(!inhibitor.application.isEmpty() && !inhibitor.reason.isEmpty());
    }

    const QStringList lines = errorLines(*tool);
    // A refusal followed by a working route must stay silent; only a lock that no route took costs
    // a line.
    QCOMPARE(lines.size(), notTaken.size());
    for (const QString& lock : std::as_const(notTaken))
        QVERIFY2(lines.filter(lock).size() == 1, qPrintable(lines.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestCaffeinate)
#include "tst_caffeinate.moc"
