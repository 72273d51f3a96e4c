/*
 * Drives a CaffeinateController through whole runs, on a fixture that stands in for the platform:
 * tools, stored settings, lid values and the clock are plain data a test can set. A test usually
 * picks a tool, gets the controller, changes options, calls start, and lets waitForIdle run the
 * event loop until the run is over. The log is the main witness: it holds the command line, then
 * output and the message that explains the end. Values for the fake tools travel through
 * environment variables, which have to be set before the child starts. A few tests run the
 * caffeinate of this build instead.
 */
#include "ControllerFixture.h"
#include "System.h"
#include "ToolRun.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using Kind = LogEntry::Kind;

class ControllerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void storage();
    void defaultRun();
    void invalidSettingsAreRefused();
    void launchFailure_data();
    void launchFailure();
    void endMessages_data();
    void endMessages();
    void killedFromOutside();
    void waitedProcessEnds();
    void sleepAfterRun_data();
    void sleepAfterRun();
    void sleepNowFailures();
    void sleepNowWithABrokenTool_data();
    void sleepNowWithABrokenTool();
    void stopKillsAChildThatIgnoresTerm();
    void stopLeavesNoDescendant();
    void realToolRunsACommand_data();
    void realToolRunsACommand();
    void realToolStopEndsTheCommandsTree();
    void restart();
    void startWithMinutes();
    void needsRestart();
    void commandLine();
    void outputCapture();
    void outputAfterTheEnd();
    void charactersSplitBetweenReadsStayWhole_data();
    void charactersSplitBetweenReadsStayWhole();

private:
    // Puts the tool the row's "breakage" leaves broken in place of `tool`; its path, empty when it
    // could not be made.
    QString useBrokenTool(Platform::Tool tool, const QString& name);
    // The controller, set to run `command` through the user's shell.
    CaffeinateController& controllerFor(const QString& command);
    // The caffeinate of this build instead of a fixture.
    void useRealTool();

    // Replaced before and destroyed after each test row, so no log, setting or clock value carries
    // over. References to its controller are good just until cleanup.
    std::unique_ptr<ControllerFixture> f;
};

void ControllerTest::init()
{
    f = std::make_unique<ControllerFixture>();
}

QString ControllerTest::useBrokenTool(Platform::Tool tool, const QString& name)
{
    // QFETCH reads the current row even from a helper, but the row needs a "breakage" column; the
    // tests that call this fill their tables with addBrokenToolRows.
    QFETCH(QString, breakage);
    f->platform.tools[tool] = f->brokenTool(name, breakage);
    return f->platform.tools[tool];
}

CaffeinateController& ControllerTest::controllerFor(const QString& command)
{
    // A reference into the fixture, not a copy, so callers see later sessions and log entries
    // through it.
    CaffeinateController& c = f->controller();
    c.changeOptions([&](CaffeinateOptions& options) {
        options.commandEnabled = true;
        options.command = command;
    });
    return c;
}

void ControllerTest::useRealTool()
{
    // The macro has to be a string literal, as it is joined with "/caffeinate" at compile time.
    f->platform.tools[Platform::Tool::caffeinate] = QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate");
}

void ControllerTest::cleanup()
{
    // QtTest calls cleanup after a failed row too, so the fixture goes away at the end of its own
    // row and not when the next one starts.
    f.reset();
}

void ControllerTest::construction_data()
{
    QTest::addColumn<QByteArray>("storedOptions");
    QTest::addColumn<bool>("optionsAreRead");
    QTest::addColumn<QVariant>("sleepDisabled");
    QTest::addColumn<bool>("staysAwakeClosed");

    CaffeinateOptions stored;
    // Differs from the default of 60, so the test can tell stored options from defaults.
    stored.durationMinutes = 42;
    QTest::newRow("stored options, lid switch on") << stored.toJson() << true << QVariant(true) << true;
    // A null QByteArray means that nothing is stored, and an invalid QVariant that the lid key is
    // absent.
    QTest::newRow("nothing stored, no lid value") << QByteArray() << false << QVariant() << false;
    // Options that cannot be read fall back to the defaults, 60 minutes. The lid value 1 is an
    // integer, not a boolean, and must count as off.
    QTest::newRow("invalid data, lid value of another type")
        << QByteArray("{\"flags\":[]}") << false << QVariant(1) << false;
}

void ControllerTest::construction()
{
    QFETCH(QByteArray, storedOptions);
    QFETCH(bool, optionsAreRead);
    QFETCH(QVariant, sleepDisabled);
    QFETCH(bool, staysAwakeClosed);
    // Inserted before the controller is fetched, because the options are expected to be there
    // without any further call.
    if (!storedOptions.isNull())
        f->platform.stored.insert(QStringLiteral("options"), storedOptions);
    if (sleepDisabled.isValid())
        f->platform.lid.insert(QStringLiteral("SleepDisabled"), sleepDisabled);
    // Set to false, yet hasLid() is expected to be true below: the key being there is what counts,
    // not its value.
    f->platform.lid.insert(QStringLiteral("AppleClamshellState"), false);

    CaffeinateController& c = f->controller();
    QCOMPARE(c.options().durationMinutes, optionsAreRead ? 42 : 60);
    QCOMPARE(c.melatonin().durationMinutes, 30);
    QCOMPARE(c.staysAwakeClosed(), staysAwakeClosed);
    QVERIFY(c.hasLid());
    QVERIFY(!c.session());
    QCOMPARE(c.log()->count(), 0);
    // Coming up with defaults must not write them to the store.
    QCOMPARE(f->platform.storeCount, 0);
}

void ControllerTest::storage()
{
    CaffeinateController& c = f->controller();
    QSignalSpy optionsChanged(&c, &CaffeinateController::optionsChanged);
    QSignalSpy melatoninChanged(&c, &CaffeinateController::melatoninChanged);

    c.setOptions(c.options());
    // Setting equal options sends no signal, yet they are stored, hence the store count of 1.
    QCOMPARE(optionsChanged.count(), 0);
    QCOMPARE(f->platform.storeCount, 1);

    CaffeinateOptions changed = c.options();
    changed.command = QStringLiteral("make");
    c.setOptions(changed);
    QCOMPARE(optionsChanged.count(), 1);
    QCOMPARE(CaffeinateOptions::fromJson(f->platform.stored.value(QStringLiteral("options"))), changed);

    c.changeOptions([](CaffeinateOptions&) {});
    // Unlike setOptions, changeOptions signals and stores even if the change leaves the options as
    // they were. That makes three stores: two from setOptions and this one.
    QCOMPARE(optionsChanged.count(), 2);
    QCOMPARE(f->platform.storeCount, 3);

    // The same rule as for the options: equal values send no signal.
    c.setMelatonin(c.melatonin());
    QCOMPARE(melatoninChanged.count(), 0);
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::until; });
    QCOMPARE(melatoninChanged.count(), 1);
    QCOMPARE(MelatoninOptions::fromJson(f->platform.stored.value(QStringLiteral("melatonin")))->mode,
        MelatoninMode::until);
}

void ControllerTest::defaultRun()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(c.session());
    QCOMPARE(texts(c.log()), QStringList {"$ caffeinate -di"});
    QCOMPARE(c.log()->entries().last().kind, Kind::command);
    QCOMPARE(c.session()->arguments, QStringList {"-di"});
    // A default run has no planned end, no process to wait for and no command.
    QVERIFY(!c.session()->endsAt && !c.session()->waitPID && !c.session()->waitName && !c.session()->command);
    // The controller holds one platform activity during the run; it must be released after the
    // stop, as the last check shows.
    QCOMPARE(f->platform.activities, QStringList {"caffeinate läuft"});

    const qint32 pid = c.session()->pid;
    // A start during a run is ignored: same process and no new log line.
    c.start();
    QCOMPARE(c.session()->pid, pid);
    QCOMPARE(c.log()->count(), 1);

    c.stop();
    QVERIFY(f->waitForIdle());
    QCOMPARE(texts(c.log()).last(), "Gestoppt – " + lidOff);
    QCOMPARE(c.log()->entries().last().kind, Kind::info);
    QVERIFY(f->platform.activities.isEmpty());
}

void ControllerTest::invalidSettingsAreRefused()
{
    f->useTool("sleeper");
    // Just a blank and a line break, which counts as no command although the switch is on.
    CaffeinateController& c = controllerFor(QStringLiteral(" \n"));
    c.start();
    QVERIFY(!c.session());
    // The refusal comes before any launch, so the log has no "$ caffeinate" line. It beeps once,
    // while a failed launch does not beep.
    QCOMPARE(
        texts(c.log()), QStringList {"Bitte einen Befehl eingeben oder »Befehl ausführen« ausschalten."});
    QCOMPARE(c.log()->entries().last().kind, Kind::error);
    QCOMPARE(f->platform.beeps, 1);
}

void ControllerTest::launchFailure_data()
{
    // Supplies the columns "breakage" and "reason".
    addBrokenToolRows();
}

void ControllerTest::launchFailure()
{
    QFETCH(QString, reason);
    const QString tool = useBrokenTool(Platform::Tool::caffeinate, QStringLiteral("caffeinate"));
    // An empty path means the broken tool could not be made, so there would be nothing to test.
    QVERIFY(!tool.isEmpty());
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(!c.session());
    // The error is the sole entry: the command line of a run is logged after a successful launch.
    // reason.arg(tool) puts the tool's path into the reason.
    QCOMPARE(texts(c.log()), QStringList {"caffeinate konnte nicht gestartet werden: " + reason.arg(tool)});
    QCOMPARE(c.log()->entries().last().kind, Kind::error);
    QCOMPARE(f->platform.beeps, 0);
}

void ControllerTest::endMessages_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("secondsBeforeTheEnd");
    QTest::addColumn<bool>("lidSwitchOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Kind>("kind");

    // The planned run lasts 60 seconds. An exit with status 0 counts as time run out up to 2
    // seconds before the planned end; 3 seconds before it is reported as a plain end.
    QTest::newRow("time ran out") << QByteArray("0") << QString() << 0 << false
                                  << "Zeit abgelaufen – " + lidOff << Kind::success;
    QTest::newRow("within the tolerance")
        << QByteArray("0") << QString() << 1 << false << "Zeit abgelaufen – " + lidOff << Kind::success;
    QTest::newRow("lid switch on") << QByteArray("0") << QString() << 2 << true
                                   << "Zeit abgelaufen – " + lidOn << Kind::success;
    QTest::newRow("too early") << QByteArray("0") << QString() << 3 << false
                               << "caffeinate beendet (Status 0) – " + lidOff << Kind::info;
    QTest::newRow("other status") << QByteArray("3") << QString() << 30 << false
                                  << "caffeinate beendet (Status 3) – " + lidOff << Kind::info;
    // With a command its status decides, and the planned end plays no part: 30 seconds early is no
    // oddity here.
    QTest::newRow("command failed") << QByteArray("2") << QStringLiteral("false") << 30 << false
                                    << "Befehl endete mit Status 2 – " + lidOff << Kind::error;
    QTest::newRow("command done") << QByteArray("0") << QStringLiteral("true") << 30 << false
                                  << "Befehl abgeschlossen – " + lidOff << Kind::success;
}

void ControllerTest::endMessages()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, command);
    QFETCH(int, secondsBeforeTheEnd);
    QFETCH(bool, lidSwitchOn);
    QFETCH(QString, message);
    QFETCH(Kind, kind);
    // The child gets a copy of the environment at launch, so a later change would not reach it.
    qputenv("KAVENLUFT_FAKE_STATUS", status);
    f->useTool("exit-status");
    CaffeinateController& c = f->controller();
    c.changeOptions([&](CaffeinateOptions& options) {
        options.timeoutMode = TimeoutMode::duration;
        options.durationMinutes = 1;
        options.commandEnabled = !command.isEmpty();
        options.command = command;
    });
    const QDateTime startedAt = f->platform.clock;
    c.start();
    QVERIFY(c.session());
    // Moves the fixture's clock after start has fixed the planned end and before the event loop
    // handles the exit. With 3 seconds before the end the run seems to have lasted 57 of 60
    // seconds, though no real time has to pass.
    f->platform.clock = startedAt.addSecs(60 - secondsBeforeTheEnd);
    // Switched during the run: the closing message must tell the lid state at the end, not at the
    // start.
    f->platform.lid.insert(QStringLiteral("SleepDisabled"), lidSwitchOn);
    QVERIFY(f->waitForIdle());
    QCOMPARE(texts(c.log()).last(), message);
    QCOMPARE(c.log()->entries().last().kind, kind);
}

void ControllerTest::killedFromOutside()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(c.session());
    ::kill(c.session()->pid, SIGTERM);
    QVERIFY(f->waitForIdle());
    // Nobody called stop, so the same signal that ends a stopped run is reported as an error here.
    QCOMPARE(texts(c.log()).last(), "caffeinate wurde durch Signal 15 beendet.");
    QCOMPARE(c.log()->entries().last().kind, Kind::error);
}

void ControllerTest::waitedProcessEnds()
{
    QProcess waited;
    waited.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    // Before the process has started, processId() would give 0.
    QVERIFY(waited.waitForStarted());
    f->useTool("wait-for");
    CaffeinateController& c = f->controller();
    c.changeOptions([&](CaffeinateOptions& options) {
        options.waitEnabled = true;
        options.waitPIDText = QString::number(waited.processId());
    });
    c.start();
    QVERIFY(c.session());
    // Without a resolver the name is that of the program.
    QCOMPARE(c.session()->waitName, QStringLiteral("sleep"));
    // Kept aside because QProcess forgets the ID once the process has finished, and the last
    // message needs it.
    const qint64 pid = waited.processId();
    // A desktop application's name may hold anything, placeholders included.
    ProcessLookup::setApplicationNameResolver(
        [pid](qint32 of) { return of == pid ? std::optional(QStringLiteral("Editor %1")) : std::nullopt; });
    // The name is looked up at start, so the run has to be stopped and started again to pick up
    // the new resolver.
    c.stop();
    QVERIFY(f->waitForIdle());
    c.start();
    // The resolver is shared by the whole program and would reach later tests. The session has its
    // name by now.
    ProcessLookup::setApplicationNameResolver({});
    QCOMPARE(c.session()->waitName, QStringLiteral("Editor %1"));
    waited.kill();
    // Reaps the killed process; as a zombie its ID would still exist for whoever watches it.
    waited.waitForFinished();
    QVERIFY(f->waitForIdle());
    // Joined with + and not with arg(), which would take the %1 in the name for a placeholder. The
    // controller has to avoid the same trap.
    QCOMPARE(texts(c.log()).last(), "Editor %1 (PID " + QString::number(pid) + ") wurde beendet – " + lidOff);
    QCOMPARE(c.log()->entries().last().kind, Kind::success);
}

void ControllerTest::sleepAfterRun_data()
{
    QTest::addColumn<MelatoninMode>("mode");
    QTest::addColumn<bool>("lidSwitchOn");
    QTest::addColumn<QByteArray>("pmsetStatus");
    QTest::addColumn<QStringList>("afterTheEnd");
    QTest::newRow("sleeps") << MelatoninMode::afterCaffeinate << false << QByteArray("0")
                            << QStringList {"Danach schlafen: Der Rechner geht jetzt in den Ruhezustand.",
                                   "$ pmset sleepnow"};
    QTest::newRow("refused by the power tool")
        << MelatoninMode::afterCaffeinate << false << QByteArray("1")
        << QStringList {"Danach schlafen: Der Rechner geht jetzt in den Ruhezustand.", "$ pmset sleepnow",
               "pmset sleepnow endete mit Status 1 – der Rechner ist wach geblieben."};
    QTest::newRow("lid switch on") << MelatoninMode::afterCaffeinate << true << QByteArray("0")
                                   << QStringList {
                                          "Danach schlafen geht nicht: »Auch zugeklappt wach« ist an."};
    // In the duration mode the end of a run asks for no sleep, so nothing follows the closing
    // message.
    QTest::newRow("another mode") << MelatoninMode::duration << false << QByteArray("0") << QStringList {};
}

void ControllerTest::sleepAfterRun()
{
    QFETCH(MelatoninMode, mode);
    QFETCH(bool, lidSwitchOn);
    QFETCH(QByteArray, pmsetStatus);
    QFETCH(QStringList, afterTheEnd);
    // The status the fake pmset returns; any value but 0 has to be logged as a refusal.
    qputenv("KAVENLUFT_FAKE_END", pmsetStatus);
    f->useTool("exit-status");
    CaffeinateController& c = controllerFor(QStringLiteral("make"));
    c.changeMelatonin([&](MelatoninOptions& melatonin) { melatonin.mode = mode; });
    f->platform.lid.insert(QStringLiteral("SleepDisabled"), lidSwitchOn);
    c.start();
    QVERIFY(f->waitForIdle());
    const QStringList expected
        = QStringList {"Befehl abgeschlossen – " + (lidSwitchOn ? lidOn : lidOff)} + afterTheEnd;
    // mid(1) skips the command line. The retry is needed because pmset is started after the run
    // has already ended.
    QTRY_COMPARE(texts(c.log()).mid(1), expected);
    // Gives surplus lines time to appear, such as a failure message after a successful sleep.
    QTest::qWait(100);
    QCOMPARE(texts(c.log()).mid(1), expected);

    const bool slept = afterTheEnd.contains(QStringLiteral("$ pmset sleepnow"));
    // The fixture records the arguments of a call, so one "sleepnow" line means exactly one call.
    // With the lid switch on, pmset must not be called at all.
    QCOMPARE(f->calls("pmset"), slept ? QByteArray("sleepnow\n") : QByteArray());
}

void ControllerTest::sleepNowFailures()
{
    CaffeinateController& c = f->controller();
    // Replaced after the controller was fetched, so the tool's path must be looked up at the call.
    f->platform.tools[Platform::Tool::pmset] = QStringLiteral("/nonexistent/pmset");
    c.sleepNow();
    QCOMPARE(texts(c.log()),
        (QStringList {"$ pmset sleepnow",
            "Ruhezustand nicht möglich: /nonexistent/pmset fehlt – die Installation ist unvollständig."}));
    // Changed between two calls on one controller: sleepNow has to use the current lid value, not
    // one it read earlier.
    f->platform.lid.insert(QStringLiteral("SleepDisabled"), true);
    c.sleepNow();
    QCOMPARE(texts(c.log()).last(), "Ruhezustand nicht möglich: »Auch zugeklappt wach« ist an.");
    QCOMPARE(c.log()->entries().last().kind, Kind::error);
}

void ControllerTest::sleepNowWithABrokenTool_data()
{
    addBrokenToolRows();
}

// Also when the sleep timer or the end of a run asks for sleep: both go through sleepNow.
void ControllerTest::sleepNowWithABrokenTool()
{
    QFETCH(QString, reason);
    const QString tool = useBrokenTool(Platform::Tool::pmset, QStringLiteral("pmset"));
    QVERIFY(!tool.isEmpty());
    CaffeinateController& c = f->controller();
    c.sleepNow();
    // Unlike a failed run, the command line is logged first and the failure follows it.
    QCOMPARE(
        texts(c.log()), (QStringList {"$ pmset sleepnow", "Ruhezustand nicht möglich: " + reason.arg(tool)}));
    QCOMPARE(c.log()->entries().last().kind, Kind::error);
}

void ControllerTest::stopKillsAChildThatIgnoresTerm()
{
    f->useTool("ignore-term");
    // A file by which the fake tool says that it now ignores SIGTERM.
    const QString ready = f->scratch.filePath(QStringLiteral("trap-set"));
    qputenv("KAVENLUFT_FAKE_READY", ready.toLocal8Bit());
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(c.session());
    // Stopping before the trap is set would end the tool at once by SIGTERM, and the time check
    // below would fail.
    QTRY_VERIFY(QFile::exists(ready));
    QElapsedTimer elapsed;
    elapsed.start();
    c.stop();
    QVERIFY(f->waitForIdle(6000));
    // The child must get time to end by itself before it is killed. A run that ends sooner than
    // this would mean SIGKILL came too early.
    QVERIFY(elapsed.elapsed() >= 1900);
    // A child that had to be killed is still reported as a normal stop.
    QCOMPARE(texts(c.log()).last(), "Gestoppt – " + lidOff);
}

void ControllerTest::stopLeavesNoDescendant()
{
    const QString pidFile = f->scratch.filePath(QStringLiteral("tree-pids"));
    // An old file would satisfy the wait below with IDs from another run.
    QFile::remove(pidFile);
    qputenv("KAVENLUFT_FAKE_PIDS", pidFile.toLocal8Bit());
    f->useTool("tree");
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(c.session());
    QList<qint32> tree;
    // Reads the file afresh at each try, as the tool may still be writing it. The list is cleared
    // first so that repeated reads do not add up to three.
    QTRY_VERIFY([&] {
        QFile file(pidFile);
        tree.clear();
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    tree << line.toInt();
        return tree.size() == 3;
    }());
    // Taken before the stop, when the session still exists. The list now holds the tool and its
    // three descendants.
    tree << c.session()->pid;
    c.stop();
    QVERIFY(f->waitForIdle());
    // Descendants are not children of this test, so waitForIdle says nothing about them; the retry
    // leaves them time to vanish.
    for (const qint32 pid : tree)
        QTRY_VERIFY2(!isRunning(pid), qPrintable(QString::number(pid)));
}

void ControllerTest::realToolRunsACommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Kind>("kind");
    // The quotes test how the command is passed on, the umlaut how the output is decoded.
    QTest::newRow("status 0") << "echo 'ä ok'"
                              << "Befehl abgeschlossen – " + lidOff << Kind::success;
    QTest::newRow("status 3") << "echo 'ä ok'; exit 3"
                              << "Befehl endete mit Status 3 – " + lidOff << Kind::error;
}

void ControllerTest::realToolRunsACommand()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    QFETCH(Kind, kind);
    useRealTool();
    CaffeinateController& c = controllerFor(command);
    c.start();
    QVERIFY(c.session());
    // Inside single quotes a quote has to be written as '\'': the command echo 'ä ok' is logged as
    // 'echo '\''ä ok'\'''.
    QCOMPARE(f->log().first(),
        "$ caffeinate -di " + LoginShell::path() + " -lc '" + command.replace(u'\'', "'\\''") + "'");
    QVERIFY(f->waitForIdle());
    // Asks for the line at any place, since the real tool may print notes of its own around it.
    QVERIFY(f->log().contains("ä ok"));
    QCOMPARE(f->log().last(), message);
    QCOMPARE(f->lastKind(), kind);
}

void ControllerTest::realToolStopEndsTheCommandsTree()
{
    useRealTool();
    // The closing wait keeps the shell in the tree; without it a shell may replace itself with its
    // last command.
    CaffeinateController& c = controllerFor(QStringLiteral("sleep 60 & sleep 61; wait"));
    c.start();
    QVERIFY(c.session());
    QList<qint32> tree;
    // Waits for the shell and both sleeps. The assignment is repeated at each try, so the list is
    // the one that passed the check.
    QTRY_VERIFY((tree = ProcessLookup::descendants(c.session()->pid)).size() >= 3);
    tree << c.session()->pid;
    c.stop();
    QVERIFY(f->waitForIdle());
    QCOMPARE(f->log().last(), "Gestoppt – " + lidOff);
    for (const qint32 pid : tree)
        QTRY_VERIFY2(!isRunning(pid), qPrintable(QString::number(pid)));
}

void ControllerTest::restart()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    // With nothing running, restart is a plain start and logs no restart message.
    c.restart();
    QVERIFY(c.session());
    QCOMPARE(texts(c.log()), QStringList {"$ caffeinate -di"});

    const qint32 first = c.session()->pid;
    c.changeOptions([](CaffeinateOptions& options) { options.flags.insert(CaffeinateFlag::system); });
    c.restart();
    // The new child starts once the old one has ended, so this needs the event loop. The log grows
    // from one entry to three, without a "Gestoppt" line between them.
    QTRY_COMPARE(c.log()->count(), 3);
    QCOMPARE(
        texts(c.log()).mid(1), (QStringList {"Neustart mit neuen Einstellungen …", "$ caffeinate -dis"}));
    QVERIFY(c.session());
    QVERIFY(c.session()->pid != first);
}

void ControllerTest::startWithMinutes()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    // Not a one-off: the minutes replace the chosen timeout and are stored with the options.
    c.start(30);
    QCOMPARE(c.options().timeoutMode, TimeoutMode::duration);
    QCOMPARE(c.options().durationMinutes, 30);
    QCOMPARE(CaffeinateOptions::fromJson(f->platform.stored.value(QStringLiteral("options"))), c.options());
    QVERIFY(c.session());
    // 30 minutes are passed as 30 * 60 = 1800 seconds.
    QCOMPARE(c.session()->arguments, (QStringList {"-di", "-t", "1800"}));
    QCOMPARE(c.session()->endsAt, f->platform.clock.addSecs(1800));

    // No minutes means unlimited. As a run is active, this one restarts it instead of being
    // ignored like a start without an argument.
    c.start(std::nullopt);
    // Between the two runs there may be no session, so it is tested before it is used.
    QTRY_VERIFY(c.session() && c.session()->arguments == QStringList {"-di"});
    QCOMPARE(c.options().timeoutMode, TimeoutMode::unlimited);
    QCOMPARE(texts(c.log()).mid(1), (QStringList {"Neustart mit neuen Einstellungen …", "$ caffeinate -di"}));
}

void ControllerTest::needsRestart()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    c.changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::until; });
    // Changed options alone do not ask for a restart while nothing runs.
    QVERIFY(!c.needsRestart());
    c.start();
    // Ten minutes later the time left until the chosen hour is shorter, but the passing of time is
    // not a change of settings.
    f->platform.clock = f->platform.clock.addSecs(600);
    QVERIFY(!c.needsRestart());
    QSignalSpy spy(&c, &CaffeinateController::needsRestartChanged);
    c.changeOptions([](CaffeinateOptions& options) { options.flags.insert(CaffeinateFlag::disk); });
    QVERIFY(c.needsRestart());
    c.changeOptions([](CaffeinateOptions& options) { options.flags.erase(CaffeinateFlag::disk); });
    QVERIFY(!c.needsRestart());
    // One signal when the need arises and one when the flag is taken back, since the options then
    // match the run again.
    QCOMPARE(spy.count(), 2);
}

void ControllerTest::commandLine()
{
    CaffeinateController& c = f->controller();
    const QDateTime now = f->platform.clock;
    QCOMPARE(c.commandLine(now), "caffeinate -di");
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::afterCaffeinate; });
    // An unlimited run has no end of its own, so there is no "afterwards" to show.
    QCOMPARE(c.commandLine(now), "caffeinate -di");
    c.changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
    // The default 60 minutes become 3600 seconds, and with a planned end the sleep command is
    // added.
    QCOMPARE(c.commandLine(now), "caffeinate -di -t 3600; pmset sleepnow");
    f->platform.lid.insert(QStringLiteral("SleepDisabled"), true);
    // Has the controller take in the new lid value; with the switch on, the sleep part must go.
    c.refreshLid();
    QCOMPARE(c.commandLine(now), "caffeinate -di -t 3600");
}

void ControllerTest::outputCapture()
{
    f->useTool("chatter");
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(f->waitForIdle());
    // The blank line stays an entry of its own, and the closing message comes after the whole
    // output.
    QCOMPARE(texts(c.log()),
        (QStringList {"$ caffeinate -di", "first", "partial", "redraw 1", "redraw 2", "", "42%",
            "caffeinate beendet (Status 0) – " + lidOff}));
    QCOMPARE(c.log()->entries().at(1).kind, Kind::output);
}

void ControllerTest::outputAfterTheEnd()
{
    f->useTool("late-output");
    CaffeinateController& c = f->controller();
    c.start();
    QVERIFY(f->waitForIdle());
    // Output can still come from a process left behind, so it is awaited separately after the run
    // has ended.
    QTRY_COMPARE(texts(c.log()).last(), "late");
    // The closing message keeps its place right after the command line; late output is added below
    // it and not sorted in before.
    QCOMPARE(texts(c.log()).at(1), "caffeinate beendet (Status 0) – " + lidOff);
}

void ControllerTest::charactersSplitBetweenReadsStayWhole_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("lines");
    // The two bytes of "ä" come 0.3 seconds apart, so they arrive in separate reads.
    QTest::newRow("half a character, a pause, the other half")
        << QStringLiteral(R"(printf '\303'; sleep 0.3; printf '\244\n')") << QStringList {"ä"};
    // awk writes to a pipe in blocks that end wherever they end, also inside a character.
    QTest::newRow("block-buffered long lines")
        << QStringLiteral(R"(awk 'BEGIN { s = ""; for (i = 0; i < 1000; i++) s = s "ä"; )"
                          R"(for (n = 0; n < 300; n++) print s }')")
        << QStringList(300, QString(1000, u'ä'));
}

// In the second row a line is 1000 two-byte characters and a line break, 2001 bytes. As that is
// odd, blocks of an even size end now between two characters and now inside one; 300 lines make
// 600,300 bytes, enough for many blocks.
void ControllerTest::charactersSplitBetweenReadsStayWhole()
{
    QFETCH(QString, command);
    QFETCH(QStringList, lines);
    useRealTool();
    CaffeinateController& c = controllerFor(command);
    c.start();
    QVERIFY(f->waitForIdle());
    QCOMPARE(f->log().last(), "Befehl abgeschlossen – " + lidOff);
    // The tool's own notes on locks it could not take are not the command's output.
    QStringList output = f->log().mid(1, f->log().size() - 2);
    // The command line and the closing message were already cut off by mid(), so what is left
    // after this is the command's own output.
    output.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("caffeinate: ")); });
    // Compares whole lines: a character broken at a read boundary would show up as replacement
    // characters in one of them.
    QCOMPARE(output, lines);
}

QTEST_GUILESS_MAIN(ControllerTest)
#include "tst_controller.moc"
