/*
 * Drives the controller's screen saver start, by hand and after idle time, against a fixture
 * platform that counts the starts. A test sets options through changeOptions, writes the idle
 * seconds into f->platform and reads back screenSaverStarts and the log. The idle rule is tested
 * by calling checkAutoScreenSaver directly, so no real time passes; the manual start and the run's
 * own monitoring need the event loop.
 */
#include "ControllerFixture.h"

class ScreenSaverTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, so start counts and log lines do not carry
    // over.
    void init() { f = std::make_unique<ControllerFixture>(); }
    void cleanup() { f.reset(); }

    void startNow();
    void notStartedIsSaid();
    void armingOverAnIdlePeriod();
    void blockModeNeverStartsIt();
    void monitorLastsAsLongAsTheRun();

private:
    void allowAfterMinutes(qint64 minutes);
    std::unique_ptr<ControllerFixture> f;
};

void ScreenSaverTest::allowAfterMinutes(qint64 minutes)
{
    f->controller().changeOptions([minutes](CaffeinateOptions& options) {
        options.screenSaverMode = ScreenSaverMode::allow;
        options.autoScreenSaver = true;
        options.autoScreenSaverMinutes = minutes;
    });
}

void ScreenSaverTest::startNow()
{
    CaffeinateController& c = f->controller();
    QElapsedTimer elapsed;
    elapsed.start();
    c.startScreenSaver();
    // The start is deferred: nothing has happened yet when the call returns. Waiting can overshoot
    // the delay, so the time is checked against a lower bound.
    QCOMPARE(f->platform.screenSaverStarts, 0);
    QTRY_COMPARE(f->platform.screenSaverStarts, 1);
    QVERIFY(elapsed.elapsed() >= 550);
    QCOMPARE(f->log(), QStringList {"Bildschirmschoner gestartet."});
}

// A desktop without a screen saver is not reported as having started one.
void ScreenSaverTest::notStartedIsSaid()
{
    CaffeinateController& c = f->controller();
    f->platform.screenSaverFailure = QStringLiteral("die Arbeitsumgebung hat keinen Bildschirmschoner");
    c.startScreenSaver();
    QTRY_COMPARE(f->platform.screenSaverStarts, 1);
    QCOMPARE(f->log(),
        QStringList {"Bildschirmschoner nicht gestartet: die Arbeitsumgebung hat keinen Bildschirmschoner."});
    QCOMPARE(c.log()->data(c.log()->index(0), EventLog::kindRole).toInt(), int(LogEntry::Kind::error));

    // The automatic path fails alike: 5 minutes are 300 s, so at 300 the attempt is made and
    // counted, and the same line is logged.
    allowAfterMinutes(5);
    f->platform.idle = 300;
    c.checkAutoScreenSaver();
    QCOMPARE(f->platform.screenSaverStarts, 2);
    QCOMPARE(f->log().size(), 2);
    QCOMPARE(f->log().last(), f->log().first());
}

void ScreenSaverTest::armingOverAnIdlePeriod()
{
    CaffeinateController& c = f->controller();
    allowAfterMinutes(5);
    const QString message = QStringLiteral("Bildschirmschoner nach 5 Min. Inaktivität gestartet.");
    const auto tickAt = [&](double idle) {
        f->platform.idle = idle;
        c.checkAutoScreenSaver();
    };

    tickAt(299);
    QCOMPARE(f->platform.screenSaverStarts, 0);
    tickAt(300);
    QCOMPARE(f->platform.screenSaverStarts, 1);
    QCOMPARE(f->log(), QStringList {message});
    // Still the same idle period, so no second start. Falling to 3 s arms it again, and a saver
    // already running at 400 s holds the start back without using it up: 401 s starts one.
    tickAt(900);
    QCOMPARE(f->platform.screenSaverStarts, 1);

    tickAt(3);
    f->platform.screenSaverRunning = true;
    tickAt(400);
    QCOMPARE(f->platform.screenSaverStarts, 1);
    f->platform.screenSaverRunning = false;
    tickAt(401);
    QCOMPARE(f->platform.screenSaverStarts, 2);
    QCOMPARE(f->log(), (QStringList {message, message}));
}

void ScreenSaverTest::blockModeNeverStartsIt()
{
    CaffeinateController& c = f->controller();
    allowAfterMinutes(0);
    c.changeOptions([](CaffeinateOptions& options) { options.screenSaverMode = ScreenSaverMode::block; });
    // With 0 minutes and 10000 s idle a start is due, so first the mode and then the switch alone
    // must hold it back.
    f->platform.idle = 10000;
    c.checkAutoScreenSaver();
    c.changeOptions([](CaffeinateOptions& options) {
        options.screenSaverMode = ScreenSaverMode::allow;
        options.autoScreenSaver = false;
    });
    c.checkAutoScreenSaver();
    QCOMPARE(f->platform.screenSaverStarts, 0);
    QCOMPARE(c.log()->count(), 0);
}

void ScreenSaverTest::monitorLastsAsLongAsTheRun()
{
    f->useTool("sleeper");
    CaffeinateController& c = f->controller();
    allowAfterMinutes(0);
    c.start();
    QCOMPARE(f->platform.activities, QStringList {"caffeinate läuft"});
    QVERIFY(c.isMonitoring());
    // Here the controller's own monitoring makes the check, so the test has to wait for it.
    QTRY_COMPARE_WITH_TIMEOUT(f->platform.screenSaverStarts, 1, 15000);
    QCOMPARE(f->log().last(), "Bildschirmschoner nach 0 Min. Inaktivität gestartet.");

    c.stop();
    QVERIFY(f->waitForIdle());
    QVERIFY(f->platform.activities.isEmpty());
    QVERIFY(!c.isMonitoring());
    QCOMPARE(f->platform.screenSaverStarts, 1);
}

QTEST_GUILESS_MAIN(ScreenSaverTest)
#include "tst_screensaver.moc"
