/*
 * Checks the texts, colours and rows derived from the controller's state, almost entirely without
 * a window. Most tests are tables: a _data slot builds ControllerState values with idle() and
 * running(), and the slot of the same name hands them to a function such as OrbState::of(),
 * RowValue::of() or Panels::tint() and compares the result. Times in the tables are worked out
 * from now(), which is 10:00, so clocks and fractions can be given exactly. Two tests use a live
 * controller instead: one follows its log, the other reads it through QML bindings and counts
 * change signals.
 */
#include "ControllerFixture.h"
#include "ControllerQml.h"
#include "PresentationStates.h"
#include "Views/Panels.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <limits>

// Keeps the module's plugin in a static build, where the `import Kavenluft` in the QML source
// further down would otherwise find nothing.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

using namespace Qt::StringLiterals;

// The columns of a data table are stored by meta type; these two types serve as columns in the
// tables below.
Q_DECLARE_METATYPE(SettingsPanel)
Q_DECLARE_METATYPE(std::optional<SettingsPanel>)

class PanelsTest : public QObject {
    Q_OBJECT

private slots:
    void orbState_data();
    void orbState();
    void orbStateNeverEmpty_data();
    void orbStateNeverEmpty();

    void rowValue_data();
    void rowValue();
    void terminalRowFollowsTheNewestEntry();

    void listedRows_data();
    void listedRows();
    void titles();
    void tint_data();
    void tint();
    void runButton_data();
    void runButton();
    void rowTitleColour_data();
    void rowTitleColour();

    void qmlFollowsTheController();

private:
    // Not read by any test. As a member it is in place before the first slot runs and until the
    // last one has ended.
    const IcuTimeZone m_zone {zone};
};

void PanelsTest::orbState_data()
{
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<bool>("isRunning");
    QTest::addColumn<bool>("isActive");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("detail");
    // The share of the time that is still left, from 1.0 down to 0.0. Without an end it stays at
    // 1.0.
    QTest::addColumn<double>("fraction");

    // At 10:00 this run is 15 minutes in and has 45 of its 60 minutes left, a fraction of 0.75.
    // The open run has then lasted one hour, and the sleep timer is halfway, with 30 of 60 minutes
    // left.
    const auto hour = run(berlin(9, 45), berlin(10, 45));
    const auto open = run(berlin(9, 0), std::nullopt);
    const auto sleeping = timer(berlin(9, 30), berlin(10, 30));

    QTest::newRow("idle, defaults") << idle() << now() << false << false << u"BEREIT"_s << u"∞"_s
                                    << u"bis du stoppst"_s << 1.0;
    // The blanks around the command do not matter, but as the next row shows, a command of nothing
    // but white space counts as none.
    QTest::newRow("idle, command") << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u"  make\n"_s;
    }) << now() << false << false << u"BEREIT"_s
                                   << u"∞"_s << u"solange der Befehl läuft"_s << 1.0;
    QTest::newRow("idle, blank command counts as none") << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u" \n\t "_s;
    }) << now() << false << false << u"BEREIT"_s << u"∞"_s
                                                        << u"bis du stoppst"_s << 1.0;
    QTest::newRow("idle, app") << idle([](ControllerState& s) { s.options.waitEnabled = true; }) << now()
                               << false << false << u"BEREIT"_s << u"∞"_s << u"bis die gewählte App endet"_s
                               << 1.0;
    // 90 minutes from 10:00 end at 11:30. While idle, the clock shows the full length of the run
    // to come, with hours, minutes and seconds.
    QTest::newRow("idle, 90 minutes") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        s.options.durationMinutes = 90;
    }) << now() << false << false << u"BEREIT"_s
                                      << u"1:30:00"_s << u"bis 11:30"_s << 1.0;
    // The clock shows the distance to the chosen time: 18:00 less 10:00 is 8:00:00.
    QTest::newRow("idle, until 18:00") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::until;
        s.options.untilTime = berlin(18, 0);
    }) << now() << false << false << u"BEREIT"_s
                                       << u"8:00:00"_s << u"bis 18:00"_s << 1.0;
    // No minutes are set here, so this row also fixes the default length at 60 minutes.
    QTest::newRow("idle, sleep after a timed run") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        sleepAfterRun(s);
    }) << now() << false << false << u"BEREIT"_s << u"1:00:00"_s
                                                   << u"bis 11:00 · dann Ruhezustand"_s << 1.0;
    // A run without an end has no moment after which to sleep, so the detail does not promise any.
    QTest::newRow("idle, sleep after an unlimited run")
        << idle(sleepAfterRun) << now() << false << false << u"BEREIT"_s << u"∞"_s << u"bis du stoppst"_s
        << 1.0;
    // While idle, the notice about the lid switch takes the place of the whole detail, end time
    // included. During a run it is merely added behind the end, as in the row on the lid switch
    // stopping sleep after.
    QTest::newRow("idle, lid switch replaces the detail") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        sleepAfterRun(s);
        s.staysAwakeClosed = true;
    }) << now() << false << false << u"BEREIT"_s << u"1:00:00"_s
                                                          << u"»Zugeklappt wach« ist an"_s << 1.0;

    QTest::newRow("run of 60 minutes, 15 in") << running(hour) << now() << true << true << u"WACH · NOCH"_s
                                              << u"0:45:00"_s << u"bis 10:45"_s << 0.75;
    // At 11:00 the run is 15 minutes past its end; clock and fraction stop at zero instead of
    // going negative.
    QTest::newRow("run past its end") << running(hour) << berlin(11, 0) << true << true << u"WACH · NOCH"_s
                                      << u"0:00:00"_s << u"bis 10:45"_s << 0.0;
    // Start and end are the same, so dividing by the length would be a division by zero. The
    // expected fraction is a plain 0.0.
    QTest::newRow("run of no length") << running(run(now(), now())) << now() << true << true
                                      << u"WACH · NOCH"_s << u"0:00:00"_s << u"bis 10:00"_s << 0.0;
    // Without an end the clock counts up from the start, and the label changes from "NOCH" to
    // "SEIT" to say so.
    QTest::newRow("run without end") << running(open) << now() << true << true << u"WACH · SEIT"_s
                                     << u"1:00:00"_s << u"unbegrenzt"_s << 1.0;
    QTest::newRow("run of a command")
        << running(withCommand(open)) << now() << true << true << u"WACH · SEIT"_s << u"1:00:00"_s
        << u"solange der Befehl läuft"_s << 1.0;
    QTest::newRow("run waiting for an app") << running(waitingFor(open, u"Gimp"_s)) << now() << true << true
                                            << u"WACH · SEIT"_s << u"1:00:00"_s << u"bis Gimp endet"_s << 1.0;
    // With no name known, the detail falls back to the number of the process.
    QTest::newRow("run waiting for a nameless process")
        << running(waitingFor(open, std::nullopt)) << now() << true << true << u"WACH · SEIT"_s
        << u"1:00:00"_s << u"bis PID 4242 endet"_s << 1.0;

    // A run's detail gets at most one addition. This and the next three rows settle which: sleep
    // after the run if the run has an end and the lid switch is off, otherwise the time of a
    // running sleep timer, otherwise the lid switch.
    QTest::newRow("sleep after wins over a running timer") << running(hour,
        [&](ControllerState& s) {
            sleepAfterRun(s);
            s.melatoninSession = sleeping;
        }) << now() << true << true << u"WACH · NOCH"_s << u"0:45:00"_s
                                                           << u"bis 10:45 · dann Ruhezustand"_s << 0.75;
    // Sleep after is chosen but can't happen without an end, so the timer's time is shown in its
    // place.
    QTest::newRow("a run without end does not sleep after") << running(open,
        [&](ControllerState& s) {
            sleepAfterRun(s);
            s.melatoninSession = sleeping;
        }) << now() << true << true << u"WACH · SEIT"_s << u"1:00:00"_s
                                                            << u"unbegrenzt · schläft um 10:30"_s << 1.0;
    QTest::newRow("timer wins over the lid switch") << running(hour,
        [&](ControllerState& s) {
            s.melatoninSession = sleeping;
            s.staysAwakeClosed = true;
        }) << now() << true << true << u"WACH · NOCH"_s
                                                    << u"0:45:00"_s << u"bis 10:45 · schläft um 10:30"_s
                                                    << 0.75;
    // With the lid switch on, the computer would not go to sleep after the run, so the detail must
    // not announce it.
    QTest::newRow("lid switch stops sleep after") << running(hour,
        [](ControllerState& s) {
            sleepAfterRun(s);
            s.staysAwakeClosed = true;
        }) << now() << true << true << u"WACH · NOCH"_s
                                                  << u"0:45:00"_s << u"bis 10:45 · auch zugeklappt"_s << 0.75;

    // A sleep timer alone makes the orb active without making it running. Its clock and fraction
    // then come from the timer.
    QTest::newRow("sleep timer alone")
        << idle([&](ControllerState& s) { s.melatoninSession = sleeping; }) << now() << false << true
        << u"RUHEZUSTAND IN"_s << u"0:30:00"_s << u"um 10:30 · Melatonin"_s << 0.5;
}

void PanelsTest::orbState()
{
    QFETCH(ControllerState, state);
    QFETCH(QDateTime, at);
    QFETCH(bool, isRunning);
    QFETCH(bool, isActive);
    QFETCH(QString, label);
    QFETCH(QString, clock);
    QFETCH(QString, detail);
    QFETCH(double, fraction);

    const OrbState orb = OrbState::of(state, at);
    QCOMPARE(orb.label, label);
    QCOMPARE(orb.clock, clock);
    QCOMPARE(orb.detail, detail);
    // QCOMPARE allows doubles a relative error, which at zero leaves no room: an expected 0.0
    // passes only for an exact zero.
    QCOMPARE(orb.fraction, fraction);
    QCOMPARE(orb.isRunning, isRunning);
    QCOMPARE(orb.isActive, isActive);
    // The night colour is for a sleep timer without a run. As soon as a session exists the orb
    // keeps the awake colour, even if a timer is running too.
    const bool asleep = state.melatoninSession && !state.session;
    QCOMPARE(orb.tint, asleep ? Theme::night : Theme::awake);
}

// Whatever is stored, the orb shows a headline, a clock and a detail.
void PanelsTest::orbStateNeverEmpty_data()
{
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QDateTime>("at");

    // This many minutes turned into seconds would not fit a qint64, so the value has to be limited
    // before it is converted.
    QTest::newRow("huge minutes") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        s.options.durationMinutes = std::numeric_limits<qint64>::max();
    }) << now();
    QTest::newRow("negative minutes") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        s.options.durationMinutes = std::numeric_limits<qint64>::min();
    }) << now();
    // A default QDateTime is invalid, so neither a distance nor a time of day can be taken from it
    // directly.
    QTest::newRow("invalid until time") << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::until;
        s.options.untilTime = QDateTime();
    }) << now();
    // Differs from the nameless process in orbState_data(): here a name is present but empty,
    // which must not leave the text without one either.
    QTest::newRow("waited process with an empty name")
        << running(waitingFor(run(now(), std::nullopt), u""_s)) << now();
    // Two hours remain of a run one hour long. Unlimited, the fraction would be 2.
    QTest::newRow("run that started in the future") << running(run(berlin(11, 0), berlin(12, 0))) << now();
    // The timer ended eight hours before now(), so an unlimited clock would start with a minus and
    // the fraction would be -8.
    QTest::newRow("timer that ended long ago")
        << idle([](ControllerState& s) { s.melatoninSession = timer(berlin(1, 0), berlin(2, 0)); }) << now();
}

void PanelsTest::orbStateNeverEmpty()
{
    QFETCH(ControllerState, state);
    QFETCH(QDateTime, at);
    const OrbState orb = OrbState::of(state, at);
    QVERIFY(!orb.label.isEmpty());
    QVERIFY(!orb.clock.isEmpty());
    QVERIFY(!orb.detail.isEmpty());
    // Guards against a negative remainder reaching the display, which a check for empty texts
    // would let through.
    QVERIFY(!orb.clock.startsWith(u'-'));
    QVERIFY(orb.fraction >= 0 && orb.fraction <= 1);
}

void PanelsTest::rowValue_data()
{
    QTest::addColumn<SettingsPanel>("panel");
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isAlert");

    const auto d = SettingsPanel::duration;
    // A command sets the length of the run itself, so it goes before the chosen duration.
    QTest::newRow("duration, command") << d << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u"make"_s;
        s.options.timeoutMode = TimeoutMode::duration;
    }) << u"Befehl"_s << false;
    QTest::newRow("duration, blank command") << d << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u"  "_s;
    }) << u"Unbegrenzt"_s << false;
    QTest::newRow("duration, unlimited") << d << idle() << u"Unbegrenzt"_s << false;
    QTest::newRow("duration, 90 minutes") << d << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        s.options.durationMinutes = 90;
    }) << u"1 Std., 30 Min."_s << false;
    // Zero is raised to one minute, the shortest run the row will name.
    QTest::newRow("duration, 0 minutes is one") << d << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::duration;
        s.options.durationMinutes = 0;
    }) << u"1 Min."_s << false;
    QTest::newRow("duration, until") << d << idle([](ControllerState& s) {
        s.options.timeoutMode = TimeoutMode::until;
        s.options.untilTime = berlin(18, 30);
    }) << u"Bis 18:30"_s << false;

    const auto m = SettingsPanel::melatonin;
    const auto sleeping = timer(berlin(9, 30), berlin(23, 0));
    // A running timer goes before everything else: sleep after the run and the lid switch are both
    // set here and neither shows.
    QTest::newRow("melatonin, timer runs") << m << idle([&](ControllerState& s) {
        sleepAfterRun(s);
        s.staysAwakeClosed = true;
        s.melatoninSession = sleeping;
    }) << u"Um 23:00"_s << false;
    // Sleep after the run can't happen while the lid switch keeps the computer awake, hence the
    // alert. Two rows further on, the same switch has nothing to block and the value is plainly
    // "Aus".
    QTest::newRow("melatonin, after, lid on") << m << idle([](ControllerState& s) {
        sleepAfterRun(s);
        s.staysAwakeClosed = true;
    }) << u"Blockiert"_s << true;
    QTest::newRow("melatonin, after") << m << idle(sleepAfterRun) << u"Danach"_s << false;
    QTest::newRow("melatonin, duration, lid on")
        << m << idle([](ControllerState& s) { s.staysAwakeClosed = true; }) << u"Aus"_s << false;
    // Choosing a time is not enough; the row stays at "Aus" until a timer is really running.
    QTest::newRow("melatonin, until")
        << m << idle([](ControllerState& s) { s.melatonin.mode = MelatoninMode::until; }) << u"Aus"_s
        << false;

    const auto sc = SettingsPanel::screen;
    // The automatic screen saver is switched on but has no effect on the text, because the default
    // mode keeps the screen on. The next row allows the screen saver, and only then do the minutes
    // count.
    QTest::newRow("screen, block") << sc << idle([](ControllerState& s) { s.options.autoScreenSaver = true; })
                                   << u"Bleibt an"_s << false;
    QTest::newRow("screen, allow, auto") << sc << idle([](ControllerState& s) {
        s.options.screenSaverMode = ScreenSaverMode::allow;
        s.options.autoScreenSaver = true;
        s.options.autoScreenSaverMinutes = 12;
    }) << u"Schoner nach 12 Min."_s << false;
    QTest::newRow("screen, allow") << sc << idle([](ControllerState& s) {
        s.options.screenSaverMode = ScreenSaverMode::allow;
    }) << u"Schoner erlaubt"_s << false;

    QTest::newRow("lid on") << SettingsPanel::lid
                            << idle([](ControllerState& s) { s.staysAwakeClosed = true; }) << u"Bleibt wach"_s
                            << false;
    QTest::newRow("lid off") << SettingsPanel::lid << idle() << u"Schläft ein"_s << false;

    const auto p = SettingsPanel::process;
    // Takes the text as typed into the pid field and builds an idle state. It hides the function
    // of the same name used in orbState_data(), which takes a run.
    const auto waitingFor = [](const QString& text) {
        return idle([text](ControllerState& s) {
            s.options.waitEnabled = true;
            s.options.waitPIDText = text;
        });
    };
    // The test's own process is one that is certain to be running and whose name is known.
    const QString self = QString::number(QCoreApplication::applicationPid());
    // With both a command and waiting switched on, the command wins.
    QTest::newRow("process, command") << p << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.waitEnabled = true;
        s.options.command = u"make"_s;
    }) << u"Befehl"_s << false;
    // The duration row treats a blank command as none, whereas this row reports it as missing and
    // raises the alert.
    QTest::newRow("process, empty command") << p << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u" \n"_s;
    }) << u"Befehl fehlt"_s << true;
    // The leading blank shows that the text is trimmed before it is read as a number.
    QTest::newRow("process, running pid") << p << waitingFor(u" "_s + self) << u"tst_panels"_s << false;
    // Relies on deadPID() giving the same number on both calls, once for the input and once for
    // the expected text.
    QTest::newRow("process, ended pid")
        << p << waitingFor(QString::number(deadPID())) << u"PID %1"_s.arg(deadPID()) << true;
    QTest::newRow("process, letters") << p << waitingFor(u"12ab"_s) << u"PID 12ab"_s << true;
    // Text that isn't a number is shown as it was typed. "PID " followed by " 1 2 " gives the two
    // blanks in the middle.
    QTest::newRow("process, inner spaces, untrimmed")
        << p << waitingFor(u" 1 2 "_s) << u"PID  1 2 "_s << true;
    // Zero and negative numbers can be read but name no process to wait for, so this row and the
    // next expect an alert and not a process name.
    QTest::newRow("process, pid 0") << p << waitingFor(u"0"_s) << u"PID 0"_s << true;
    QTest::newRow("process, negative pid") << p << waitingFor(u"-1"_s) << u"PID -1"_s << true;
    QTest::newRow("process, nothing typed") << p << waitingFor(u""_s) << u"App wählen"_s << true;
    QTest::newRow("process, neither") << p << idle() << u"Keiner"_s << false;

    const auto f = SettingsPanel::flags;
    // Keeping the screen on adds -d by itself, even with no flag chosen. The next row allows the
    // screen saver, so nothing is left and the text names what the run then amounts to.
    QTest::newRow("flags, block without flags")
        << f << idle([](ControllerState& s) { s.options.flags = {}; }) << u"-d"_s << false;
    QTest::newRow("flags, none") << f << idle([](ControllerState& s) {
        s.options.flags = {};
        s.options.screenSaverMode = ScreenSaverMode::allow;
    }) << u"Wie -i"_s << false;
    // Given as user, disk, idle, but shown in the order of the enum: the d comes from the screen
    // mode, followed by i for idle, m for disk and u for user.
    QTest::newRow("flags, in case order") << f << idle([](ControllerState& s) {
        s.options.flags = {CaffeinateFlag::user, CaffeinateFlag::disk, CaffeinateFlag::idle};
    }) << u"-dimu"_s << false;

    const auto t = SettingsPanel::terminal;
    QTest::newRow("terminal, empty log") << t << idle() << u"Verlauf"_s << false;
    // Only an error as the newest entry raises the alert; an empty log and ordinary output read
    // the same.
    QTest::newRow("terminal, error") << t << idle([](ControllerState& s) {
        s.newestLogKind = LogEntry::Kind::error;
    }) << u"Fehler"_s << true;
    QTest::newRow("terminal, output")
        << t << idle([](ControllerState& s) { s.newestLogKind = LogEntry::Kind::output; }) << u"Verlauf"_s
        << false;
}

void PanelsTest::rowValue()
{
    QFETCH(SettingsPanel, panel);
    QFETCH(ControllerState, state);
    QFETCH(QString, text);
    QFETCH(bool, isAlert);
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    QCOMPARE(RowValue::of(panel, state), (RowValue {text, isAlert}));
}

// Read from the controller's own log, also once the log is full and drops an entry for each new one.
void PanelsTest::terminalRowFollowsTheNewestEntry()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    EventLog* log = controller.log();
    // ControllerState is taken afresh on each call, so every comparison sees the log as it is at
    // that moment.
    const auto terminal
        = [&] { return RowValue::of(SettingsPanel::terminal, ControllerState::of(controller)); };

    log->append(LogEntry::Kind::error, u"kaputt"_s);
    QCOMPARE(terminal(), (RowValue {u"Fehler"_s, true}));
    // An entry of another kind after the error ends the alert, though the error is still in the
    // log.
    log->append(LogEntry::Kind::info, u"weiter"_s);
    QCOMPARE(terminal(), (RowValue {u"Verlauf"_s, false}));

    // Ten entries more than the log holds, so it is certainly full and has begun to drop old ones.
    for (int entry = 0; entry < EventLog::maximumEntries + 10; ++entry)
        log->append(LogEntry::Kind::output, u"Zeile %1"_s.arg(entry));
    log->append(LogEntry::Kind::error, u"kaputt"_s);
    // Once full, the count no longer changes when an entry arrives. A row that went by the count
    // alone would miss the error just added.
    QCOMPARE(log->count(), EventLog::maximumEntries);
    QCOMPARE(terminal(), (RowValue {u"Fehler"_s, true}));
}

void PanelsTest::listedRows_data()
{
    QTest::addColumn<bool>("hasLid");
    QTest::addColumn<bool>("staysAwakeClosed");
    QTest::addColumn<bool>("listsLid");

    QTest::newRow("no lid, switch off") << false << false << false;
    QTest::newRow("lid, switch off") << true << false << true;
    // Without a lid the row is still listed while the switch is on, as it would otherwise offer no
    // way to see or undo it.
    QTest::newRow("no lid, switch on") << false << true << true;
    QTest::newRow("lid, switch on") << true << true << true;
}

void PanelsTest::listedRows()
{
    QFETCH(bool, hasLid);
    QFETCH(bool, staysAwakeClosed);
    QFETCH(bool, listsLid);

    // Built in the order of the enum with just the lid left out, so the comparison covers the
    // order of the rows as well as their number.
    std::vector<SettingsPanel> expected;
    for (const SettingsPanel panel : allCases<SettingsPanel>()) {
        if (panel != SettingsPanel::lid || listsLid)
            expected.push_back(panel);
    }
    QCOMPARE(Panels::listed(hasLid, staysAwakeClosed), expected);
}

void PanelsTest::titles()
{
    QStringList titles;
    QStringList raw;
    // Goes through every case, so one that is added, moved or renamed fails the test until both
    // lists below are brought into line.
    for (const SettingsPanel panel : allCases<SettingsPanel>()) {
        titles << Panels::title(panel);
        raw << rawValue(panel);
    }
    QCOMPARE(titles,
        QStringList({u"Dauer"_s, u"Melatonin"_s, u"Bildschirm"_s, u"Zugeklappt"_s, u"Prozess"_s,
            u"Optionen"_s, u"Protokoll"_s}));
    // These names are more than labels: the QML in qmlFollowsTheController() looks up rows and
    // titles by them.
    QCOMPARE(raw,
        QStringList(
            {u"duration"_s, u"melatonin"_s, u"screen"_s, u"lid"_s, u"process"_s, u"flags"_s, u"terminal"_s}));
}

void PanelsTest::tint_data()
{
    QTest::addColumn<std::optional<SettingsPanel>>("open");
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<bool>("isNight");

    const auto sleeping = [](ControllerState& s) { s.melatoninSession = timer(berlin(9, 0), berlin(11, 0)); };
    const auto m = std::optional(SettingsPanel::melatonin);
    QTest::newRow("list, idle") << std::optional<SettingsPanel>() << idle() << false;
    // The same state as in the melatonin panel's row two lines below: sleep after the run turns
    // the colour to night only while that panel is open.
    QTest::newRow("list, sleep after") << std::optional<SettingsPanel>() << idle(sleepAfterRun) << false;
    QTest::newRow("melatonin panel, duration mode") << m << idle() << false;
    QTest::newRow("melatonin panel, sleep after") << m << idle(sleepAfterRun) << true;
    QTest::newRow("melatonin panel, timer runs") << m << idle(sleeping) << true;
    // A running timer gives the orb itself the night colour, so it applies whichever panel is
    // open.
    QTest::newRow("other panel, timer runs")
        << std::optional(SettingsPanel::duration) << idle(sleeping) << true;
    // The orb has its awake colour during a run; the open melatonin panel overrides it.
    QTest::newRow("melatonin panel during a run")
        << m << running(run(berlin(9, 0), std::nullopt), sleepAfterRun) << true;
}

void PanelsTest::tint()
{
    QFETCH(std::optional<SettingsPanel>, open);
    QFETCH(ControllerState, state);
    QFETCH(bool, isNight);
    const OrbState orb = OrbState::of(state, now());
    // Where no night is expected, the colour must be the orb's own and not merely some other
    // colour.
    QCOMPARE(Panels::tint(orb, open, state), isNight ? Theme::night : orb.tint);
    // With neither a run nor a timer the orb itself is in the awake colour, so the night colour
    // found above can only have come from the open panel.
    if (isNight && !orb.isRunning && !state.melatoninSession)
        QCOMPARE(orb.tint, Theme::awake);
}

void PanelsTest::runButton_data()
{
    QTest::addColumn<bool>("isRunning");
    QTest::addColumn<bool>("needsRestart");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("idle") << false << false << u"Starten"_s << u"Starten (Strg+↩)"_s
                          << u"Wachbleiben starten"_s;
    QTest::newRow("running") << true << false << u"Stoppen"_s << u"Stoppen (Strg+↩)"_s
                             << u"Wachbleiben stoppen"_s;
    // Changed settings matter more than the run: title, tool tip and accessible name all turn from
    // stopping to applying.
    QTest::newRow("restart wins") << true << true << u"Übernehmen"_s
                                  << u"Geänderte Einstellungen übernehmen"_s << u"Einstellungen übernehmen"_s;
}

void PanelsTest::runButton()
{
    QFETCH(bool, isRunning);
    QFETCH(bool, needsRestart);
    QFETCH(QString, title);
    QFETCH(QString, toolTip);
    QFETCH(QString, accessibleName);
    QCOMPARE(RunButtonText::of(isRunning, needsRestart), (RunButtonText {title, toolTip, accessibleName}));
}

void PanelsTest::rowTitleColour_data()
{
    QTest::addColumn<SettingsPanel>("panel");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("colour");

    // For melatonin, "Aus" gives the ordinary colour, and the other two values below give the
    // night colour. The duration row keeps the ordinary colour although its value isn't "Aus".
    QTest::newRow("melatonin off") << SettingsPanel::melatonin << u"Aus"_s << Theme::inkSecondary.color();
    QTest::newRow("melatonin after") << SettingsPanel::melatonin << u"Danach"_s << Theme::nightText.color();
    QTest::newRow("melatonin blocked")
        << SettingsPanel::melatonin << u"Blockiert"_s << Theme::nightText.color();
    QTest::newRow("other row") << SettingsPanel::duration << u"Unbegrenzt"_s << Theme::inkSecondary.color();
}

void PanelsTest::rowTitleColour()
{
    QFETCH(SettingsPanel, panel);
    QFETCH(QString, value);
    QFETCH(QColor, colour);
    // Only the text is given, as neither the title's colour nor the accessible name is tested
    // against an alert.
    const SettingsRowItem row {panel, RowValue {value}};
    QCOMPARE(row.titleColor(), colour);
    QCOMPARE(row.accessibleName(), Panels::title(panel) + u": "_s + value);
}

// QML reads the summary and the rows through the module and sees every change of the controller.
void PanelsTest::qmlFollowsTheController()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    ControllerQml qml(controller);
    // The nested values are bound to plain properties, so the test can read them by name and each
    // read shows whether the binding has followed. The terminal's value is looked up through the
    // last entry of the list, which also checks that this row comes last.
    std::unique_ptr<QObject> summary = qml.create(R"(
        import QtQml
        import Kavenluft
        OrbSummary {
            controller: theController
            property string label: state.label
            property string detail: state.detail
            property var listed: panels
            property string flagsValue: rows["flags"].value.text
            property string terminalValue: rows[panels[panels.length - 1]].value.text
            property bool terminalAlert: rows["terminal"].value.isAlert
            property string startTitle: runButton(false, false).title
            property string durationTitle: title("duration")
        }
    )");
    // A mistake in the QML gives a null object; the engine's message then appears in the test's
    // output.
    QVERIFY2(summary, qPrintable(qml.errorString()));
    QCOMPARE(summary->property("label").toString(), u"BEREIT"_s);
    QCOMPARE(summary->property("detail").toString(), u"bis du stoppst"_s);
    // The fixture has no lid and the switch is off, so the list has six entries and "lid" is not
    // among them.
    QCOMPARE(summary->property("listed").toStringList(),
        QStringList({u"duration"_s, u"melatonin"_s, u"screen"_s, u"process"_s, u"flags"_s, u"terminal"_s}));
    QCOMPARE(summary->property("startTitle").toString(), u"Starten"_s);
    QCOMPARE(summary->property("durationTitle").toString(), u"Dauer"_s);

    // Connected by signal name, because the object is known here only as a QObject. It starts
    // ahead of the first change so as to count from there.
    QSignalSpy panelsChanged(summary.get(), SIGNAL(panelsChanged()));
    controller.changeOptions([](CaffeinateOptions& o) {
        o.flags = {CaffeinateFlag::user};
        o.timeoutMode = TimeoutMode::duration;
        o.durationMinutes = 30;
    });
    // The u is the flag just set; the d comes from the screen mode, which was left at its default.
    QCOMPARE(summary->property("flagsValue").toString(), u"-du"_s);
    // The live controller goes by the real time, so only the beginning of the text can be
    // foretold.
    QVERIFY(summary->property("detail").toString().startsWith(u"bis "_s));

    controller.log()->append(LogEntry::Kind::error, u"kaputt"_s);
    QCOMPARE(summary->property("terminalValue").toString(), u"Fehler"_s);
    QVERIFY(summary->property("terminalAlert").toBool());
    controller.log()->append(LogEntry::Kind::info, u"gut"_s);
    QCOMPARE(summary->property("terminalValue").toString(), u"Verlauf"_s);
    // Options and log have changed several values by now but not which rows are listed. A signal
    // here would make views rebuild their rows for nothing.
    QCOMPARE(panelsChanged.count(), 0);

    // The lid switch turned on elsewhere brings the lid row back, even without a lid.
    f.setSleepDisabled(true);
    controller.refreshLid();
    // The state of the switch may arrive after refreshLid() has returned, so it is waited for
    // before the list is looked at.
    QTRY_VERIFY(controller.staysAwakeClosed());
    // Exactly one signal for the one row that came in, and the binding on the list must have
    // followed by now.
    QCOMPARE(panelsChanged.count(), 1);
    QVERIFY(summary->property("listed").toStringList().contains(u"lid"_s));
    // Thirty minutes are still set, but while idle the lid notice replaces the end time, as in
    // orbState_data().
    QCOMPARE(summary->property("detail").toString(), u"»Zugeklappt wach« ist an"_s);
}

QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
