/*
 * Checks the texts, states and writes behind the settings panels. The data-driven tests pass a
 * prepared ControllerState, CaffeinateOptions or plain value to a panel's static functions, with
 * the time handed in, so they need no live controller. The tests of writes, clicks and copying
 * build a ControllerFixture and compare the controller's options, the platform's store count or
 * the clipboard afterwards. The last one binds the panel models in QML to one controller and
 * follows changes in both directions.
 */
#include "ControllerFixture.h"
#include "ControllerQml.h"
#include "PresentationStates.h"
#include "System.h"
#include "TimeFormat.h"
#include "Views/Settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be referenced explicitly, or "import Kavenluft" in the
// last test would not find its types.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

Q_DECLARE_METATYPE(MelatoninMode)
Q_DECLARE_METATYPE(ProcessMode)
Q_DECLARE_METATYPE(CaffeinateOptions)
Q_DECLARE_METATYPE(std::optional<qint32>)

namespace {

// Starts from the defaults made at the test's now() and applies one change, so a row names just
// what differs. In tests that fetch a column called "options" the local variable hides this
// function.
CaffeinateOptions options(const std::function<void(CaffeinateOptions&)>& change)
{
    CaffeinateOptions result = CaffeinateOptions::madeAt(now());
    change(result);
    return result;
}

// Passed as the change to idle() or running(). The test clock stands at 10:00, so an idle state
// with these 60 minutes would end at 11:00.
void timed(ControllerState& state)
{
    state.options.timeoutMode = TimeoutMode::duration;
    state.options.durationMinutes = 60;
}

// The test's own process number as text: a process that is certain to be running during the test.
QString self()
{
    return QString::number(QCoreApplication::applicationPid());
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot first and then the slot of the same name once for each row, so the
    // two names must match. Each QFETCH must also repeat its column's name and type.
    void melatoninDetail_data();
    void melatoninDetail();
    void linkedTimeline_data();
    void linkedTimeline();
    void sleepAfterExplanation_data();
    void sleepAfterExplanation();
    void closingHintAndStart_data();
    void closingHintAndStart();
    void countdown_data();
    void countdown();

    void screenHint_data();
    void screenHint();
    void lidSubtitle_data();
    void lidSubtitle();

    void processMode_data();
    void processMode();
    void processModeWrites();
    void selectedPID_data();
    void selectedPID();
    void resolvedProcess_data();
    void resolvedProcess();
    void blankApplicationName();

    void flagRows_data();
    void flagRows();
    void flagClicks();

    void logColours();
    void entryTime();
    void copyingTheCommandLine();

    void qmlPanelsFollowTheController();

private:
    // As a member it exists before the first _data slot runs and until the test object goes, so
    // the expected times and the formatted ones are made under the same zone.
    const IcuTimeZone m_zone {zone};
};

void SettingsTest::melatoninDetail_data()
{
    QTest::addColumn<MelatoninMode>("mode");
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QString>("detail");

    // In this mode the text names a time only when the end is known: from the run if there is one,
    // otherwise from the options counted from now().
    const auto after = MelatoninMode::afterCaffeinate;
    QTest::newRow("duration") << MelatoninMode::duration << idle()
                              << u"Ruhezustand nach einer festen Zeit."_s;
    QTest::newRow("until") << MelatoninMode::until << idle() << u"Ruhezustand zu einer festen Uhrzeit."_s;
    QTest::newRow("after, unlimited, idle") << after << idle() << u"Wenn das Wachbleiben von selbst endet."_s;
    QTest::newRow("after, 60 minutes, idle")
        << after << idle(timed) << u"Wach bis 11:00, dann Ruhezustand."_s;
    QTest::newRow("after, timed run")
        << after << running(run(berlin(9, 45), berlin(10, 45))) << u"Wach bis 10:45, dann Ruhezustand."_s;
    // The run has no end while the options say 60 minutes. Reading the options here would wrongly
    // promise 11:00.
    QTest::newRow("after, the run's end wins over the options")
        << after << running(run(berlin(9, 0), std::nullopt), timed)
        << u"Wenn das Wachbleiben von selbst endet."_s;
    // An enabled command with a text takes the place of the duration, so the 60 minutes no longer
    // give an end time.
    QTest::newRow("after, command in force") << after << idle([](ControllerState& s) {
        timed(s);
        s.options.commandEnabled = true;
        s.options.command = u"make"_s;
    }) << u"Wenn das Wachbleiben von selbst endet."_s;
    // The largest qint64 times 60 does not fit into 64 bits, so the minutes must be limited before
    // they become seconds. The expected time lies 60'000'000'000 s ahead, which is 1'000'000'000
    // minutes.
    QTest::newRow("after, huge minutes") << after << idle([](ControllerState& s) {
        timed(s);
        s.options.durationMinutes = std::numeric_limits<qint64>::max();
    }) << u"Wach bis %1, dann Ruhezustand."_s.arg(TimeFormat::shortTime(now().addSecs(60'000'000'000)));
}

void SettingsTest::melatoninDetail()
{
    QFETCH(MelatoninMode, mode);
    QFETCH(ControllerState, state);
    QFETCH(QString, detail);
    QCOMPARE(MelatoninPanel::detail(mode, state, now()), detail);
}

void SettingsTest::linkedTimeline_data()
{
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QString>("awakeText");
    QTest::addColumn<bool>("showsUnlimitedHint");

    QTest::newRow("unlimited, idle") << idle() << u"wach, bis es endet"_s << true;
    QTest::newRow("60 minutes, idle") << idle(timed) << u"wach bis 11:00"_s << false;
    // The two columns are independent: waiting for an app has no known time, so the text stays
    // open, yet it does end by itself, so the hint about an unlimited run must not show.
    QTest::newRow("app, idle") << idle([](ControllerState& s) { s.options.waitEnabled = true; })
                               << u"wach, bis es endet"_s << false;
    QTest::newRow("timed run") << running(run(berlin(9, 45), berlin(10, 45))) << u"wach bis 10:45"_s << false;
    QTest::newRow("run waiting for an app") << running(waitingFor(run(berlin(9, 0), std::nullopt), u"Gimp"_s))
                                            << u"wach, bis es endet"_s << false;
    // Again the run decides over the options, for the hint as well as for the text.
    QTest::newRow("unlimited run, timed options")
        << running(run(berlin(9, 0), std::nullopt), timed) << u"wach, bis es endet"_s << true;
}

void SettingsTest::linkedTimeline()
{
    QFETCH(ControllerState, state);
    QFETCH(QString, awakeText);
    QFETCH(bool, showsUnlimitedHint);
    QCOMPARE(LinkedTimeline::awakeText(state, now()), awakeText);
    // The column holds the visible hint, which is the opposite of what the function answers.
    QCOMPARE(!MelatoninPanel::runEndsByItself(state), showsUnlimitedHint);
}

void SettingsTest::sleepAfterExplanation_data()
{
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QString>("explanation");

    // The lid switch comes first: the same timed options without it give the text of the next row.
    QTest::newRow("lid switch on") << idle([](ControllerState& s) {
        timed(s);
        s.staysAwakeClosed = true;
    }) << u"Geht gerade nicht, weil »Auch zugeklappt wach« an ist."_s;
    QTest::newRow("ends by itself") << idle(
        timed) << u"Endet das Wachbleiben von selbst, geht der Rechner sofort in den Ruhezustand."_s;
    QTest::newRow("unlimited")
        << idle() << u"Wirkt mit Dauer, Uhrzeit, App oder Befehl. »Unbegrenzt« endet nicht von selbst."_s;
}

void SettingsTest::sleepAfterExplanation()
{
    QFETCH(ControllerState, state);
    QFETCH(QString, explanation);
    QCOMPARE(SleepAfterRow::explanation(state), explanation);
}

void SettingsTest::closingHintAndStart_data()
{
    QTest::addColumn<ControllerState>("state");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("canStart");

    const QString stops = u"Läuft caffeinate, wird es vorher gestoppt."_s;
    QTest::newRow("no run") << idle() << stops << true;
    // Only a command that is already running changes the hint. One merely set in the options has
    // nothing to pause, so the text stays that of the plain idle state.
    QTest::newRow("no run, command set") << idle([](ControllerState& s) {
        s.options.commandEnabled = true;
        s.options.command = u"make"_s;
    }) << stops << true;
    QTest::newRow("run without command") << running(run(berlin(9, 0), std::nullopt)) << stops << true;
    QTest::newRow("run of a command")
        << running(withCommand(run(berlin(9, 0), std::nullopt)))
        << u"Der laufende Befehl wird nicht abgebrochen, er pausiert und läuft nach dem "
           u"Aufwachen weiter."_s
        << true;
    // Staying awake with the lid closed rules out the start, but leaves the hint as it was.
    QTest::newRow("lid switch on") << idle([](ControllerState& s) { s.staysAwakeClosed = true; }) << stops
                                   << false;
}

void SettingsTest::closingHintAndStart()
{
    QFETCH(ControllerState, state);
    QFETCH(QString, hint);
    QFETCH(bool, canStart);
    QCOMPARE(MelatoninPanel::closingHint(state), hint);
    QCOMPARE(MelatoninPanel::canStart(state), canStart);
}

void SettingsTest::countdown_data()
{
    QTest::addColumn<MelatoninSession>("session");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("elapsed");

    // From 9:30 to 10:30 seen at 10:00: 3600 s in total, 1800 s elapsed and 0:30:00 left.
    const auto half = timer(berlin(9, 30), berlin(10, 30));
    QTest::newRow("half way") << half << now() << u"0:30:00"_s << u"um 10:30"_s << 3600.0 << 1800.0;
    QTest::newRow("one second later")
        << half << berlin(10, 0, 1) << u"0:29:59"_s << u"um 10:30"_s << 3600.0 << 1801.0;
    // Moving the end to 10:45 raises the total to 75 minutes, or 4500 s, while the elapsed 1800 s
    // stay, because they are counted from the unchanged start.
    QTest::newRow("extended keeps its start")
        << timer(berlin(9, 30), berlin(10, 45)) << now() << u"0:45:00"_s << u"um 10:45"_s << 4500.0 << 1800.0;
    // Half an hour after the end the clock stops at zero and the elapsed time at the total, so
    // progress cannot pass its end.
    QTest::newRow("past its end") << half << berlin(11, 0) << u"0:00:00"_s << u"um 10:30"_s << 3600.0
                                  << 3600.0;
    // The clock counts down to the end, so it may show more than the whole length: 1:30:00 for a
    // session of one hour. The elapsed time does not go below 0.
    QTest::newRow("before its start")
        << half << berlin(9, 0) << u"1:30:00"_s << u"um 10:30"_s << 3600.0 << 0.0;
    // Total and elapsed are both 0 here, so code that divides one by the other has to handle this
    // case itself.
    QTest::newRow("of no length") << timer(now(), now()) << now() << u"0:00:00"_s << u"um 10:00"_s << 0.0
                                  << 0.0;
}

void SettingsTest::countdown()
{
    QFETCH(MelatoninSession, session);
    QFETCH(QDateTime, at);
    QFETCH(QString, clock);
    QFETCH(QString, endText);
    QFETCH(double, total);
    QFETCH(double, elapsed);
    QCOMPARE(MelatoninPanel::countdown(session, at), (MelatoninCountdown {clock, endText, total, elapsed}));
}

void SettingsTest::screenHint_data()
{
    QTest::addColumn<CaffeinateOptions>("options");
    QTest::addColumn<QString>("hint");

    // An empty string in the hint column stands for no hint at all. Blocking gives none even with
    // automatic start on, since both hints belong to the allow mode.
    QTest::newRow("block, auto start") << options([](CaffeinateOptions& o) {
        o.autoScreenSaver = true;
        o.flags = {CaffeinateFlag::display};
    }) << QString();
    QTest::newRow("allow, auto start") << options([](CaffeinateOptions& o) {
        o.screenSaverMode = ScreenSaverMode::allow;
        o.autoScreenSaver = true;
        o.flags = {CaffeinateFlag::display};
    }) << u"Wirkt, solange caffeinate läuft."_s;
    // The display flag brings this warning only while automatic start is off; the row before has
    // the same flag and gets the other text.
    QTest::newRow("allow, display kept on") << options([](CaffeinateOptions& o) {
        o.screenSaverMode = ScreenSaverMode::allow;
        o.flags = {CaffeinateFlag::display};
    })
                                            << u"»Display wach« (-d) hält auch den Bildschirmschoner des "
                                               u"Systems zurück. Mit »Nach Inaktivität selbst "
                                               u"starten« erscheint er trotzdem."_s;
    QTest::newRow("allow, no display flag")
        << options([](CaffeinateOptions& o) { o.screenSaverMode = ScreenSaverMode::allow; }) << QString();
}

void SettingsTest::screenHint()
{
    QFETCH(CaffeinateOptions, options);
    QFETCH(QString, hint);
    QCOMPARE(ScreenPanel::hint(options).value_or(QString()), hint);
    // value_or makes a missing hint and an empty one look alike. This line tells them apart: no
    // text must mean no value.
    QCOMPARE(ScreenPanel::hint(options).has_value(), !hint.isEmpty());
}

void SettingsTest::lidSubtitle_data()
{
    QTest::addColumn<bool>("isOn");
    QTest::addColumn<bool>("isBusy");
    QTest::addColumn<QString>("subtitle");

    // Waiting for the password comes before the switch's own state, so both busy rows expect the
    // same text.
    const QString waiting = u"Warte auf dein Admin-Passwort …"_s;
    QTest::newRow("busy, off") << false << true << waiting;
    QTest::newRow("busy, on") << true << true << waiting;
    QTest::newRow("on") << true << false
                        << u"Der Rechner schläft gar nicht mehr ein, auch nicht mit geschlossenem Deckel."_s;
    QTest::newRow("off")
        << false << false
        << u"Aus: Sobald du den Deckel schließt, schläft der Rechner ein, auch wenn caffeinate läuft."_s;
}

void SettingsTest::lidSubtitle()
{
    QFETCH(bool, isOn);
    QFETCH(bool, isBusy);
    QFETCH(QString, subtitle);
    QCOMPARE(LidPanel::subtitle(isOn, isBusy), subtitle);
}

void SettingsTest::processMode_data()
{
    QTest::addColumn<bool>("waitEnabled");
    QTest::addColumn<bool>("commandEnabled");
    QTest::addColumn<ProcessMode>("mode");

    QTest::newRow("neither") << false << false << ProcessMode::off;
    QTest::newRow("wait") << true << false << ProcessMode::app;
    QTest::newRow("command") << false << true << ProcessMode::command;
    // The options can hold both switches at once, so the panel needs a fixed order to show a
    // single mode.
    QTest::newRow("both: the command wins") << true << true << ProcessMode::command;
}

void SettingsTest::processMode()
{
    QFETCH(bool, waitEnabled);
    QFETCH(bool, commandEnabled);
    QFETCH(ProcessMode, mode);
    QCOMPARE(ProcessPanel::mode(options([&](CaffeinateOptions& o) {
        o.waitEnabled = waitEnabled;
        o.commandEnabled = commandEnabled;
    })),
        mode);
}

// Each write is two stored changes, and the texts behind a mode survive leaving it.
void SettingsTest::processModeWrites()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    controller.changeOptions([](CaffeinateOptions& o) {
        o.waitPIDText = u"123"_s;
        o.command = u"make"_s;
    });
    // Taken after the setup change, so its store is not counted. Each setMode then adds two:
    // stored + 2 after the command mode, stored + 4 after off.
    const int stored = f.platform.storeCount;

    ProcessPanel::setMode(controller, ProcessMode::command);
    QCOMPARE(ProcessPanel::mode(controller.options()), ProcessMode::command);
    QCOMPARE(f.platform.storeCount, stored + 2);
    ProcessPanel::setMode(controller, ProcessMode::off);
    QCOMPARE(f.platform.storeCount, stored + 4);
    QVERIFY(!controller.options().waitEnabled);
    QVERIFY(!controller.options().commandEnabled);
    QCOMPARE(controller.options().waitPIDText, u"123"_s);
    QCOMPARE(controller.options().command, u"make"_s);

    ProcessPanel::setMode(controller, ProcessMode::app);
    QVERIFY(controller.options().waitEnabled);
    QVERIFY(!controller.options().commandEnabled);
}

void SettingsTest::selectedPID_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("pid");

    // Only the plain decimal spelling selects a process; spaces, signs and leading zeros that a
    // lenient parser would accept give no value.
    QTest::newRow("exact") << u"123"_s << std::optional<qint32>(123);
    QTest::newRow("leading spaces") << u"  123"_s << std::optional<qint32>();
    QTest::newRow("trailing space") << u"123 "_s << std::optional<qint32>();
    QTest::newRow("leading zero") << u"0123"_s << std::optional<qint32>();
    QTest::newRow("plus sign") << u"+123"_s << std::optional<qint32>();
    QTest::newRow("letters") << u"12ab"_s << std::optional<qint32>();
    QTest::newRow("empty") << u""_s << std::optional<qint32>();
    // This is 2 to the power of 32, which would become 0 if it were cut down to 32 bits. It must
    // be refused instead.
    QTest::newRow("beyond 32 bits") << u"4294967296"_s << std::optional<qint32>();
}

void SettingsTest::selectedPID()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, pid);
    QCOMPARE(ProcessPanel::selectedPID(text), pid);
}

void SettingsTest::resolvedProcess_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isRunning");
    QTest::addColumn<QString>("text");

    // Unlike selectedPID, this path accepts a leading space, because the number comes from the
    // options' waitPID().
    QTest::newRow("this process") << u" "_s + self() << true << u"tst_settings"_s;
    QTest::newRow("ended process") << QString::number(deadPID()) << false << u"läuft nicht"_s;
    // 0 and below address process groups: never one running process.
    QTest::newRow("pid 0") << u"0"_s << false << u"läuft nicht"_s;
    QTest::newRow("pid -1") << u"-1"_s << false << u"läuft nicht"_s;
    QTest::newRow("letters") << u"abc"_s << false << u"läuft nicht"_s;
    // Typed blanks count as input and get an answer, whereas the empty text of the next row shows
    // nothing.
    QTest::newRow("blank") << u"   "_s << false << u"läuft nicht"_s;
    QTest::newRow("nothing typed") << u""_s << false << u""_s;
}

void SettingsTest::resolvedProcess()
{
    QFETCH(QString, typed);
    QFETCH(bool, isRunning);
    QFETCH(QString, text);

    const CaffeinateOptions waiting = options([&](CaffeinateOptions& o) {
        o.waitEnabled = true;
        o.waitPIDText = typed;
    });
    // The raw text goes along with the number because a missing number alone cannot tell an empty
    // field from "abc": the first shows nothing, the second says that it is not running.
    const ResolvedProcess resolved = ProcessPanel::resolvedProcess(waiting.waitPID(), waiting.waitPIDText);
    QCOMPARE(resolved.isRunning, isRunning);
    QCOMPARE(resolved.text, text);
    QCOMPARE(resolved.isShown(), !text.isEmpty());
    if (resolved.isShown()) {
        QCOMPARE(resolved.symbol, isRunning ? u"checkmark.circle.fill"_s : u"xmark.circle.fill"_s);
        // Compares the channels rather than an exact shade: mainly green for a running process,
        // mainly red otherwise.
        QVERIFY(isRunning ? resolved.color.green() > resolved.color.red()
                          : resolved.color.red() > resolved.color.green());
    }
}

// A blank name from an application's entry shows as the process's number, never as nothing.
void SettingsTest::blankApplicationName()
{
    ProcessLookup::setApplicationNameResolver([](qint32) { return std::optional(u" "_s); });
    // The resolver is shared by the whole process, and a failing QCOMPARE returns early. The guard
    // clears it on every way out, so later tests do not see the blank name.
    const auto forget = qScopeGuard([] { ProcessLookup::setApplicationNameResolver({}); });
    const qint32 pid = qint32(QCoreApplication::applicationPid());

    QCOMPARE(ProcessPanel::resolvedProcess(pid, self()).text, u"Prozess %1"_s.arg(pid));
    const ControllerState waiting = idle([](ControllerState& s) {
        s.options.waitEnabled = true;
        s.options.waitPIDText = self();
    });
    // The settings row has its own fallback wording, "PID" instead of "Prozess", so both places
    // are checked against the blank name.
    QCOMPARE(RowValue::of(SettingsPanel::process, waiting).text, u"PID "_s + self());
}

void SettingsTest::flagRows_data()
{
    QTest::addColumn<CaffeinateOptions>("options");
    QTest::addColumn<QString>("on");
    QTest::addColumn<bool>("displayLocked");
    QTest::addColumn<bool>("showsHint");

    // The "on" column joins the letters of the rows that are on, in display order. The defaults
    // give "di" with the display row locked.
    QTest::newRow("defaults") << options([](CaffeinateOptions&) {}) << u"di"_s << true << false;
    // No flag is chosen, yet "d" is on: blocking the screen saver switches the display flag on in
    // the rows by itself.
    QTest::newRow("block without flags")
        << options([](CaffeinateOptions& o) { o.flags = {}; }) << u"d"_s << true << false;
    QTest::newRow("block with display chosen") << options([](CaffeinateOptions& o) {
        o.flags = {CaffeinateFlag::display, CaffeinateFlag::user};
    }) << u"du"_s << true << false;
    // Without blocking nothing is forced on, so an empty choice stays empty, and only then does
    // the hint appear.
    QTest::newRow("allow without flags") << options([](CaffeinateOptions& o) {
        o.flags = {};
        o.screenSaverMode = ScreenSaverMode::allow;
    }) << u""_s << false << true;
    QTest::newRow("allow with display") << options([](CaffeinateOptions& o) {
        o.flags = {CaffeinateFlag::display, CaffeinateFlag::system};
        o.screenSaverMode = ScreenSaverMode::allow;
    }) << u"ds"_s << false << false;
}

void SettingsTest::flagRows()
{
    QFETCH(CaffeinateOptions, options);
    QFETCH(QString, on);
    QFETCH(bool, displayLocked);
    QFETCH(bool, showsHint);

    const std::vector<FlagRow> rows = FlagsPanel::rows(options);
    QString shownOn;
    QStringList letters;
    for (const FlagRow& row : rows) {
        letters << row.letter();
        if (row.isOn)
            shownOn += rawValue(row.flag);
        // Only the display row can be locked; for the other flags the expected value is false
        // whatever the column says.
        QCOMPARE(row.isLocked, row.flag == CaffeinateFlag::display && displayLocked);
        QCOMPARE(FlagsPanel::isLocked(options, row.flag), row.isLocked);
    }
    QCOMPARE(letters, QStringList({u"-d"_s, u"-i"_s, u"-m"_s, u"-s"_s, u"-u"_s}));
    QCOMPARE(shownOn, on);
    QCOMPARE(FlagsPanel::showsHint(options), showsHint);

    // The check of the five letters returns on a mismatch, so the first row is known to be the
    // display flag and rows[1] to exist.
    const FlagRow& display = rows.front();
    QCOMPARE(display.explanation(),
        displayLocked ? u"Automatisch an, weil »Ohne Bildschirmschoner« gewählt ist."_s
                      : u"Der Bildschirm geht nicht aus."_s);
    QCOMPARE(display.toolTip(),
        displayLocked ? u"Wird durch »Ohne Bildschirmschoner« automatisch gesetzt."_s
                      : u"Der Bildschirm geht nicht aus."_s);
    QCOMPARE(rows[1].title(), u"Kein Ruhezustand"_s);
    QCOMPARE(rows[1].toolTip(), u"Der Rechner schläft bei Inaktivität nicht ein."_s);
}

// A locked row changes and stores nothing; an unlocked one toggles, stored each time.
void SettingsTest::flagClicks()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    FlagsPanelModel model;
    model.setController(&controller);
    controller.changeOptions([](CaffeinateOptions& o) { o.flags = {CaffeinateFlag::display}; });
    const int stored = f.platform.storeCount;

    // The mode has not been touched, so this relies on the controller starting out with the screen
    // saver blocked, which locks the display row.
    model.click(u"d"_s);
    QCOMPARE(controller.options().flags, std::set {CaffeinateFlag::display});
    QCOMPARE(f.platform.storeCount, stored);

    model.click(u"s"_s);
    QCOMPARE(controller.options().flags, (std::set {CaffeinateFlag::display, CaffeinateFlag::system}));
    model.click(u"s"_s);
    QCOMPARE(controller.options().flags, std::set {CaffeinateFlag::display});
    QCOMPARE(f.platform.storeCount, stored + 2);

    // A letter that belongs to no flag is ignored and must not cause a store either.
    model.click(u"x"_s);
    QCOMPARE(f.platform.storeCount, stored + 2);

    // Allowing the screen saver unlocks the row, so the same click that did nothing before now
    // removes the last flag and brings up the hint.
    controller.changeOptions([](CaffeinateOptions& o) { o.screenSaverMode = ScreenSaverMode::allow; });
    model.click(u"d"_s);
    QVERIFY(controller.options().flags.empty());
    QVERIFY(model.showsHint());
}

void SettingsTest::logColours()
{
    using Kind = LogEntry::Kind;
    QCOMPARE(TerminalPanel::color(Kind::info), QColor::fromRgbF(1, 1, 1, 0.6f));
    QCOMPARE(TerminalPanel::color(Kind::command), Theme::terminalGreen.color());
    QCOMPARE(TerminalPanel::color(Kind::output), QColor::fromRgbF(1, 1, 1, 0.9f));
    QCOMPARE(TerminalPanel::color(Kind::success), QColor::fromRgbF(0.55f, 0.85f, 0.55f));
    QCOMPARE(TerminalPanel::color(Kind::error), QColor::fromRgbF(1.0f, 0.45f, 0.40f));
    // 99 is no named kind. The function must still return a usable colour rather than an invalid
    // one.
    QVERIFY(TerminalPanel::color(Kind(99)).isValid());
}

void SettingsTest::entryTime()
{
    QCOMPARE(TerminalPanel::timeText(berlin(9, 5, 3)), u"09:05:03"_s);
    QCOMPARE(TerminalPanel::timeText(berlin(23, 59, 59)), u"23:59:59"_s);
}

void SettingsTest::copyingTheCommandLine()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    TerminalPanelModel model;
    model.setController(&controller);
    // The command line is made for a given moment, so the model must have the controller's time
    // before its copy can be compared with commandLine(controller.now()).
    model.setNow(controller.now());
    QSignalSpy copied(&model, &TerminalPanelModel::copiedChanged);

    model.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), controller.commandLine(controller.now()));
    QVERIFY(model.copied());
    // Copying again while the mark is still set does not signal again. The flag later drops by
    // itself, so exactly two changes are counted: one to true and one back to false.
    model.copy();
    QVERIFY(model.copied());
    QTRY_VERIFY(!model.copied());
    QCOMPARE(copied.count(), 2);
}

// Every panel model loads in QML and follows the controller.
void SettingsTest::qmlPanelsFollowTheController()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    ControllerQml qml(controller);
    // The properties at the end are bindings, so they follow only if the models announce their
    // changes. The view is declared last and so is destroyed before the QML helper and the
    // controller it is bound to.
    std::unique_ptr<QObject> view = qml.create(R"(
        import QtQml
        import Kavenluft
        QtObject {
            property MelatoninPanelModel melatonin: MelatoninPanelModel { controller: theController }
            property ScreenPanelModel screen: ScreenPanelModel { controller: theController }
            property LidPanelModel lid: LidPanelModel { controller: theController }
            property ProcessPanelModel process: ProcessPanelModel { controller: theController }
            property FlagsPanelModel flags: FlagsPanelModel { controller: theController }
            property TerminalPanelModel terminal: TerminalPanelModel { controller: theController }

            property string afterDetail: melatonin.choices[0].detail
            property bool screenHint: screen.hasHint
            property string lidSubtitle: lid.subtitle
            property string processMode: process.mode
            property string resolved: process.resolved.text
            property bool displayLocked: flags.rows[0].isLocked
            property bool logEmpty: terminal.isEmpty
            function chooseCommand() { process.mode = "command" }
        }
    )");
    // Creation gives null when the text does not load. Returning here with the error keeps the
    // next lines from using it.
    QVERIFY2(view, qPrintable(qml.errorString()));
    QCOMPARE(view->property("afterDetail").toString(), u"Wenn das Wachbleiben von selbst endet."_s);
    QCOMPARE(view->property("processMode").toString(), u"off"_s);
    QVERIFY(view->property("displayLocked").toBool());
    QVERIFY(view->property("logEmpty").toBool());
    QVERIFY(!view->property("screenHint").toBool());

    controller.changeOptions([](CaffeinateOptions& o) {
        o.screenSaverMode = ScreenSaverMode::allow;
        o.flags = {CaffeinateFlag::display};
        o.waitEnabled = true;
        o.waitPIDText = u"0"_s;
    });
    // The values are read straight after the change without running the event loop, so the models
    // have to pass it on at once.
    QVERIFY(!view->property("displayLocked").toBool());
    QVERIFY(view->property("screenHint").toBool());
    QCOMPARE(view->property("processMode").toString(), u"app"_s);
    QCOMPARE(view->property("resolved").toString(), u"läuft nicht"_s);

    // The opposite direction: an assignment in QML must reach the options. Waiting is still on
    // from the change above, and the mode has to read "command" afterwards.
    QMetaObject::invokeMethod(view.get(), "chooseCommand");
    QVERIFY(controller.options().commandEnabled);
    QCOMPARE(view->property("processMode").toString(), u"command"_s);

    controller.log()->append(LogEntry::Kind::info, u"x"_s);
    QVERIFY(!view->property("logEmpty").toBool());
    QCOMPARE(view->property("lidSubtitle").toString(),
        u"Aus: Sobald du den Deckel schließt, schläft der Rechner ein, auch wenn caffeinate läuft."_s);
}

// The clipboard needs a GUI application object, which the guiless variant of this macro does not
// create.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
