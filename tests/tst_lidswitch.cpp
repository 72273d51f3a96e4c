/*
 * Follows a request to keep the computer awake with its lid closed from CaffeinateController
 * through the pkexec runner to the log. A request starts the runner, and the change counts as done
 * only once the system's own value agrees, which the tests steer with setSleepDisabled. The tests
 * then compare the log entries, the kind of the last one and the calls the fake runner recorded.
 * Log texts are compared word for word, so rewording a message means changing it here too.
 */
#include "ControllerFixture.h"
#include "System.h"

#include <QSignalSpy>

using Kind = LogEntry::Kind;
using Outcome = LidSleep::Outcome;
Q_DECLARE_METATYPE(LidSleep::Outcome)

class LidSwitchTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so log,
    // recorded calls and tool paths start fresh each time.
    void init() { f = std::make_unique<ControllerFixture>(); }
    void cleanup() { f.reset(); }

    void outcomeOf_data();
    void outcomeOf();
    void commandLine();
    void sameStateAsTheSystem();
    void turnOnWhenTheValueFollowsLate();
    void valueThatNeverFollows();
    void secondRequestWhileChanging();
    void runnerEnds_data();
    void runnerEnds();
    void missingRunner();
    void brokenPowerTool_data();
    void brokenPowerTool();
    void turningOnEndsTheSleepTimer();

private:
    QString stayAwakeTool() const;
    std::unique_ptr<ControllerFixture> f;
};

// Takes the path from the platform at the time of the call, so a test that replaces the pmset
// entry has to do so first.
QString LidSwitchTest::stayAwakeTool() const
{
    return LidSleep::toolPath(f->platform.toolPath(Platform::Tool::pmset), true);
}

void LidSwitchTest::outcomeOf_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<Outcome>("outcome");
    // Status 126 means a dismissed prompt and is no failure. For other statuses the printed text,
    // trimmed, becomes the reason; " \n" trims to nothing, so the status number stands in as
    // "Status 1".
    QTest::newRow("done") << 0 << "" << Outcome {Outcome::Kind::done, {}};
    QTest::newRow("dismissed prompt") << 126 << "" << Outcome {Outcome::Kind::cancelled, {}};
    QTest::newRow("not authorised") << 127 << "Error executing command as another user: Not authorized\n\n"
                                    << Outcome {Outcome::Kind::failed,
                                           "Error executing command as another user: Not authorized"};
    QTest::newRow("silent failure") << 1 << " \n" << Outcome {Outcome::Kind::failed, "Status 1"};
}

void LidSwitchTest::outcomeOf()
{
    QFETCH(int, status);
    QFETCH(QString, printed);
    QFETCH(Outcome, outcome);
    QCOMPARE(LidSleep::outcomeOf(status, printed), outcome);
}

void LidSwitchTest::commandLine()
{
    QCOMPARE(LidSleep::commandLine(QStringLiteral("/usr/libexec/kavenluft/pmset"), true),
        QStringLiteral("/usr/libexec/kavenluft/stay-awake/pmset -a disablesleep 1"));
    QCOMPARE(LidSleep::commandLine(QStringLiteral("/usr/libexec/kavenluft/pmset"), false),
        QStringLiteral("/usr/libexec/kavenluft/allow-sleep/pmset -a disablesleep 0"));
}

void LidSwitchTest::sameStateAsTheSystem()
{
    CaffeinateController& c = f->controller();
    // The system already has the requested state, so the request must end without a log entry or a
    // password prompt.
    f->setSleepDisabled(true);
    c.setStaysAwakeClosed(true);
    QVERIFY(c.staysAwakeClosed());
    QVERIFY(!c.isChangingLid());
    QCOMPARE(c.log()->count(), 0);
    // Gives a runner started by mistake time to record its call before the calls are read.
    QTest::qWait(50);
    QCOMPARE(f->calls("pkexec"), QByteArray());
}

void LidSwitchTest::turnOnWhenTheValueFollowsLate()
{
    CaffeinateController& c = f->controller();
    QSignalSpy changing(&c, &CaffeinateController::isChangingLidChanged);
    c.setStaysAwakeClosed(true);
    QVERIFY(c.isChangingLid());
    QCOMPARE(f->log(), QStringList {"$ sudo " + stayAwakeTool() + " -a disablesleep 1"});
    QCOMPARE(f->lastKind(), Kind::command);
    // The value follows a second after the request, well after the runner was started, so the
    // controller has to keep looking instead of judging by its first reading.
    QTimer::singleShot(1000, [this] { f->setSleepDisabled(true); });
    QTRY_VERIFY_WITH_TIMEOUT(!c.isChangingLid(), 4000);
    QCOMPARE(f->log().mid(1),
        QStringList {"Der Rechner bleibt wach, auch zugeklappt – bis du es wieder ausschaltest."});
    QCOMPARE(f->lastKind(), Kind::success);
    QVERIFY(c.staysAwakeClosed());
    // One signal when the change begins and one when it ends.
    QCOMPARE(changing.count(), 2);
    QCOMPARE(f->calls("pkexec"), (stayAwakeTool() + " -a disablesleep 1\n").toLocal8Bit());

    // The request comes before the system's value changes. The other way round it would match the
    // system's state and be dropped, as in sameStateAsTheSystem.
    c.setStaysAwakeClosed(false);
    f->setSleepDisabled(false);
    QTRY_VERIFY(!c.isChangingLid());
    QCOMPARE(f->log().last(), "Zugeklappt schläft der Rechner wieder ein.");
}

void LidSwitchTest::valueThatNeverFollows()
{
    CaffeinateController& c = f->controller();
    QElapsedTimer elapsed;
    elapsed.start();
    c.setStaysAwakeClosed(true);
    QTRY_VERIFY_WITH_TIMEOUT(!c.isChangingLid(), 5000);
    // The controller may give up only after about three seconds; giving up sooner would turn a
    // late value into an error.
    QVERIFY(elapsed.elapsed() >= 2900);
    QCOMPARE(f->log().last(), "Zugeklappt: Das System hat die Einstellung nicht übernommen.");
    QCOMPARE(f->lastKind(), Kind::error);
    QVERIFY(!c.staysAwakeClosed());
}

void LidSwitchTest::secondRequestWhileChanging()
{
    CaffeinateController& c = f->controller();
    c.setStaysAwakeClosed(true);
    f->setSleepDisabled(true);
    // Both requests arrive while the first change is still running and must be ignored. What
    // remains is one command, one result and a single recorded runner call.
    c.setStaysAwakeClosed(false);
    c.setStaysAwakeClosed(true);
    QTRY_VERIFY(!c.isChangingLid());
    QCOMPARE(f->log().size(), 2);
    QCOMPARE(f->calls("pkexec").count('\n'), 1);
}

void LidSwitchTest::runnerEnds_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("dismissed") << QByteArray("126") << QByteArray()
                               << "Zugeklappt: abgebrochen, nichts geändert." << Kind::info;
    QTest::newRow("refused") << QByteArray("127") << QByteArray("Not authorized")
                             << "Zugeklappt: Not authorized" << Kind::error;
    QTest::newRow("silent") << QByteArray("1") << QByteArray() << "Zugeklappt: Status 1" << Kind::error;
}

void LidSwitchTest::runnerEnds()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, printed);
    QFETCH(QString, message);
    QFETCH(Kind, kind);
    // Set before the request, because a child process receives its environment when it starts.
    qputenv("KAVENLUFT_FAKE_PKEXEC_STATUS", status);
    qputenv("KAVENLUFT_FAKE_PKEXEC_ERROR", printed);
    CaffeinateController& c = f->controller();
    c.setStaysAwakeClosed(true);
    QTRY_VERIFY(!c.isChangingLid());
    // Entry 0 is the "$ sudo" command line, so the result starts at entry 1.
    QCOMPARE(f->log().mid(1), QStringList {message});
    QCOMPARE(f->lastKind(), kind);
    QVERIFY(!c.staysAwakeClosed());
}

void LidSwitchTest::missingRunner()
{
    f->platform.tools[Platform::Tool::pkexec] = QStringLiteral("/nonexistent/pkexec");
    CaffeinateController& c = f->controller();
    c.setStaysAwakeClosed(true);
    // Checked without waiting: a missing runner has to end the change within the call itself.
    QVERIFY(!c.isChangingLid());
    QCOMPARE(f->log().last(), "Zugeklappt: /nonexistent/pkexec fehlt – die Installation ist unvollständig.");
    QCOMPARE(f->lastKind(), Kind::error);
}

void LidSwitchTest::brokenPowerTool_data()
{
    addBrokenToolRows();
}

// Nobody is asked for the administrator's password for a tool that cannot run.
void LidSwitchTest::brokenPowerTool()
{
    QFETCH(QString, breakage);
    QFETCH(QString, reason);
    f->platform.tools[Platform::Tool::pmset]
        = f->brokenTool(QStringLiteral("pmset"), QStringLiteral("missing"));
    // Read after the entry above was replaced, so it names the broken copy. The same path fills
    // the placeholder in the expected reason.
    const QString tool = stayAwakeTool();
    QVERIFY(breakTool(tool, breakage));
    CaffeinateController& c = f->controller();
    c.setStaysAwakeClosed(true);
    QVERIFY(!c.isChangingLid());
    QCOMPARE(
        f->log(), (QStringList {"$ sudo " + tool + " -a disablesleep 1", "Zugeklappt: " + reason.arg(tool)}));
    QCOMPARE(f->lastKind(), Kind::error);
    QTest::qWait(50);
    QCOMPARE(f->calls("pkexec"), QByteArray());
}

void LidSwitchTest::turningOnEndsTheSleepTimer()
{
    CaffeinateController& c = f->controller();
    c.startMelatonin(30);
    QVERIFY(c.melatoninSession());
    c.setStaysAwakeClosed(true);
    f->setSleepDisabled(true);
    QTRY_VERIFY(!c.isChangingLid());
    // The first two entries come from starting the timer and from the command. The timer is
    // cancelled only after the lid change has succeeded, hence this order.
    QCOMPARE(f->log().mid(2),
        (QStringList {"Der Rechner bleibt wach, auch zugeklappt – bis du es wieder ausschaltest.",
            "Melatonin abgebrochen."}));
    QVERIFY(!c.melatoninSession());
}

QTEST_GUILESS_MAIN(LidSwitchTest)
#include "tst_lidswitch.moc"
