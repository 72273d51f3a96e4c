/*
 * Puts a CaffeinateController on a fixture with a fake platform whose clock is a plain value the
 * tests move by hand. A typical test starts a melatonin session, sets the clock to its end, calls
 * checkMelatonin and compares the exact log lines, the running activities and the recorded pmset
 * calls. The end of a session is tried without a run, during a plain run, during a run with a
 * command and with the lid switch on. One test leaves the clock alone and waits for the controller
 * to notice the end by itself.
 */
#include "ControllerFixture.h"
#include "TimeFormat.h"

#include <QSignalSpy>

using Kind = LogEntry::Kind;

class SleepTimerTest : public QObject {
    Q_OBJECT

private slots:
    // A new controller, clock and log for each test: checks such as log().mid(1) count lines from
    // an empty log.
    void init() { f = std::make_unique<ControllerFixture>(); }
    void cleanup() { f.reset(); }

    void beginAndRestart();
    void refusedWhileTheLidSwitchIsOn();
    void startMelatoninModes();
    void extend();
    void cancel();
    void expiryWithoutARun();
    void expiryDuringAPlainRun();
    void expiryDuringACommandRun();
    void expiryWithTheLidSwitchOn();
    void tickFindsTheEnd();
    void machineFallsAsleepFirst();
    void sleepsAfterCaffeinate();

private:
    // Uses the formatter itself, so the expected log lines hold in whatever locale and time zone
    // the tests run.
    QString at(const QDateTime& moment) const { return TimeFormat::shortTime(moment); }
    std::unique_ptr<ControllerFixture> f;
};

void SleepTimerTest::beginAndRestart()
{
    CaffeinateController& c = f->controller();
    const QDateTime until = f->platform.clock.addSecs(3600);
    c.beginMelatonin(until);
    QCOMPARE(c.melatoninSession(), (MelatoninSession {f->platform.clock, until}));
    QCOMPARE(f->log(), QStringList {"Melatonin: Ruhezustand um " + at(until) + "."});
    QCOMPARE(f->platform.activities, QStringList {"Melatonin-Timer läuft"});

    // The clock moves on before the second start, so the comparison below proves that a restart
    // also renews startedAt and doesn't just shift the end.
    f->platform.clock = f->platform.clock.addSecs(60);
    const QDateTime later = until.addSecs(1800);
    c.beginMelatonin(later);
    QCOMPARE(c.melatoninSession(), (MelatoninSession {f->platform.clock, later}));
    QCOMPARE(f->log().last(), "Melatonin neu gestellt: Ruhezustand um " + at(later) + ".");
    // Still a single entry: a restart must not stack a second activity on the first.
    QCOMPARE(f->platform.activities, QStringList {"Melatonin-Timer läuft"});
}

void SleepTimerTest::refusedWhileTheLidSwitchIsOn()
{
    CaffeinateController& c = f->controller();
    // Starts from a mode other than duration, so that the change made by the refused start shows
    // below.
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::until; });
    f->setSleepDisabled(true);
    c.startMelatonin(45);
    QVERIFY(!c.melatoninSession());
    QCOMPARE(f->log(), QStringList {"Melatonin geht nicht: »Auch zugeklappt wach« ist an."});
    QCOMPARE(f->lastKind(), Kind::error);
    QCOMPARE(f->platform.beeps, 1);
    // The refusal concerns only the session. The chosen 45 minutes and the switch to duration are
    // kept all the same.
    QCOMPARE(c.melatonin().durationMinutes, 45);
    QCOMPARE(c.melatonin().mode, MelatoninMode::duration);
    QVERIFY(f->platform.activities.isEmpty());
}

void SleepTimerTest::startMelatoninModes()
{
    CaffeinateController& c = f->controller();
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::afterCaffeinate; });
    c.startMelatonin(15);
    // Starting a timer leaves this mode alone, whereas until turns into duration, as the refused
    // start above shows.
    QCOMPARE(c.melatonin().mode, MelatoninMode::afterCaffeinate);
    QCOMPARE(c.melatoninSession()->endsAt, f->platform.clock.addSecs(900));
    // Reads the stored JSON back, so the duration must have been saved and not only changed in
    // memory.
    QCOMPARE(
        MelatoninOptions::fromJson(f->platform.stored.value(QStringLiteral("melatonin")))->durationMinutes,
        15);
}

void SleepTimerTest::extend()
{
    CaffeinateController& c = f->controller();
    // Without a session there is nothing to extend: no log line and no new session.
    c.extendMelatonin(15);
    QCOMPARE(c.log()->count(), 0);
    QVERIFY(!c.melatoninSession());

    const QDateTime started = f->platform.clock;
    c.beginMelatonin(started.addSecs(60));
    c.extendMelatonin(15);
    // While the session runs, the extra time counts from its old end: 60 + 900 = 960 seconds after
    // the start, with startedAt unchanged.
    QCOMPARE(c.melatoninSession()->endsAt, started.addSecs(60 + 900));
    QCOMPARE(c.melatoninSession()->startedAt, started);
    QCOMPARE(f->log().last(), "Melatonin: 15 Min. später – Ruhezustand um " + at(started.addSecs(960)) + ".");

    // Now the end at 960 seconds has passed without a check. The extension counts from the
    // present, 2000 + 900, because 960 + 900 = 1860 would already be over.
    f->platform.clock = started.addSecs(2000);
    c.extendMelatonin(15);
    QCOMPARE(c.melatoninSession()->endsAt, f->platform.clock.addSecs(900));
}

void SleepTimerTest::cancel()
{
    CaffeinateController& c = f->controller();
    c.cancelMelatonin();
    QCOMPARE(c.log()->count(), 0);
    c.startMelatonin(30);
    c.cancelMelatonin();
    QVERIFY(!c.melatoninSession());
    QCOMPARE(f->log().last(), "Melatonin abgebrochen.");
    QVERIFY(f->platform.activities.isEmpty());
}

void SleepTimerTest::expiryWithoutARun()
{
    CaffeinateController& c = f->controller();
    c.startMelatonin(30);
    // 30 minutes are 1800 seconds, so the clock stands exactly on the end: reaching it counts as
    // expired.
    f->platform.clock = f->platform.clock.addSecs(1800);
    c.checkMelatonin();
    QVERIFY(!c.melatoninSession());
    // mid(1) leaves out the line logged when the timer started.
    QCOMPARE(f->log().mid(1),
        (QStringList {
            "Melatonin: Zeit abgelaufen – der Rechner geht in den Ruhezustand.", "$ pmset sleepnow"}));
    QTRY_COMPARE(f->calls("pmset"), QByteArray("sleepnow\n"));
    QVERIFY(f->platform.activities.isEmpty());
}

void SleepTimerTest::expiryDuringAPlainRun()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    // With this mode a finished run leads to sleep on its own account. Together with the expired
    // timer that could ask for sleep twice, which the last checks rule out.
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::afterCaffeinate; });
    c.changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
    c.start();
    c.startMelatonin(30);
    f->platform.clock = f->platform.clock.addSecs(1800);
    c.checkMelatonin();
    QCOMPARE(f->log().last(),
        "Melatonin: Zeit abgelaufen – caffeinate wird gestoppt, dann schläft der Rechner ein.");
    // The stop comes first. When the run has just ended, pmset has not been called yet; the
    // request follows only once the event loop turns again, hence the waiting checks after it.
    QVERIFY(f->waitForIdle());
    QCOMPARE(f->log().last(), "Gestoppt – " + lidOff);
    QCOMPARE(f->calls("pmset"), QByteArray());
    QTRY_COMPARE(f->log().last(), "$ pmset sleepnow");
    QTRY_COMPARE(f->calls("pmset"), QByteArray("sleepnow\n"));
    QVERIFY(!f->log().contains("Danach schlafen: Der Rechner geht jetzt in den Ruhezustand."));
}

void SleepTimerTest::expiryDuringACommandRun()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    c.changeOptions([](CaffeinateOptions& options) {
        options.commandEnabled = true;
        options.command = QStringLiteral("make");
    });
    c.start();
    c.startMelatonin(30);
    f->platform.clock = f->platform.clock.addSecs(1800);
    c.checkMelatonin();
    // Two lines come before these, from starting the run and the timer.
    QCOMPARE(f->log().mid(2),
        (QStringList {
            "Melatonin: Zeit abgelaufen – der Befehl pausiert im Ruhezustand und läuft danach weiter.",
            "$ pmset sleepnow"}));
    QTRY_COMPARE(f->calls("pmset"), QByteArray("sleepnow\n"));
    // Unlike a plain run, a run with a command is not stopped; its session outlives the request to
    // sleep.
    QVERIFY(c.session());
}

void SleepTimerTest::expiryWithTheLidSwitchOn()
{
    CaffeinateController& c = f->controller();
    c.startMelatonin(30);
    // Switched on only after the timer has started, since the start would be refused otherwise.
    f->setSleepDisabled(true);
    f->platform.clock = f->platform.clock.addSecs(1800);
    c.checkMelatonin();
    QCOMPARE(f->log().mid(1),
        (QStringList {"Melatonin: Zeit abgelaufen – der Rechner geht in den Ruhezustand.",
            "Ruhezustand nicht möglich: »Auch zugeklappt wach« ist an."}));
    // The session ends even though the machine could not be put to sleep, so the timer doesn't try
    // again and again.
    QVERIFY(!c.melatoninSession());
}

void SleepTimerTest::tickFindsTheEnd()
{
    CaffeinateController& c = f->controller();
    // An end five seconds in the past is accepted and doesn't expire at once. Nothing here calls
    // checkMelatonin, so the controller's own tick has to find it.
    c.beginMelatonin(f->platform.clock.addSecs(-5));
    QVERIFY(c.melatoninSession());
    QTRY_VERIFY_WITH_TIMEOUT(!c.melatoninSession(), 2500);
    QCOMPARE(f->log().at(1), "Melatonin: Zeit abgelaufen – der Rechner geht in den Ruhezustand.");
}

void SleepTimerTest::machineFallsAsleepFirst()
{
    CaffeinateController& c = f->controller();
    // Falling asleep without a timer leaves no trace in the log.
    emit f->platform.willSleep();
    QCOMPARE(c.log()->count(), 0);
    c.startMelatonin(30);
    emit f->platform.willSleep();
    QVERIFY(!c.melatoninSession());
    QCOMPARE(f->log().last(), "Rechner ist schon vorher eingeschlafen – Melatonin beendet.");
    QVERIFY(f->platform.activities.isEmpty());
}

void SleepTimerTest::sleepsAfterCaffeinate()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    QSignalSpy willSleep(&c, &CaffeinateController::willSleepAfterSessionChanged);
    c.changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::until; });
    c.setSleepsAfterCaffeinate(false);
    QCOMPARE(c.melatonin().mode, MelatoninMode::duration);
    c.setSleepsAfterCaffeinate(true);
    QVERIFY(c.sleepsAfterCaffeinate());
    // The wish alone is not enough: willSleepAfterSession needs a run as well, and turns false
    // again while the lid switch prevents sleep.
    QVERIFY(!c.willSleepAfterSession());

    c.changeOptions([](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
    c.start();
    QVERIFY(c.willSleepAfterSession());
    f->setSleepDisabled(true);
    c.refreshLid();
    QVERIFY(!c.willSleepAfterSession());
    // A lower bound: additional signals do no harm, but the changes of option, run and lid must
    // not go unannounced.
    QVERIFY(willSleep.count() >= 4);
}

QTEST_GUILESS_MAIN(SleepTimerTest)
#include "tst_sleeptimer.moc"
