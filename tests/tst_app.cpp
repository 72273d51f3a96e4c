/*
 * Tests quitting, single-instance behaviour and lid reading at two levels. Most tests build an
 * `App` in this process, whose delegate works on a fake platform and whose quit dialog is a lambda
 * that notes each question and returns a preset answer. The tests on second starts launch the real
 * executable against a `PrivateBus` and judge it by exit code, bus name and error output. Graphics
 * are set to software once, before any test creates a window.
 */
#include "ControllerFixture.h"
#include "KavenluftApp.h"
#include "MainWindow.h"
#include "PrivateBus.h"
#include "System.h"
#include "ToolRun.h"
#include "Views/MenuBar.h"

#include <QDBusConnectionInterface>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>

// A statically linked QML plugin has to be imported by name, or the linker may leave it out.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

Q_DECLARE_METATYPE(std::optional<QuitQuestion>)

namespace {

// The longer text is expected when quitting would both abort a command and cancel the automatic
// sleep, the other when it would do just the latter.
const QString longCommandText = QStringLiteral(
    "Beim Beenden wird der Befehl abgebrochen und der Rechner schläft nicht automatisch ein.");
const QString melatoninText = QStringLiteral("Beim Beenden schläft der Rechner nicht automatisch ein.");

// The application on a fake platform whose keep-awake tool is `tool`, with the dialog answered
// by `answer` and every question noted.
struct App {
    explicit App(
        const QString& tool = fixture("sleeper"), QDBusConnection bus = QDBusConnection::sessionBus())
        : platform(new FakePlatform)
        , delegate(std::unique_ptr<Platform>(platform), std::move(bus))
    {
        // The tool is a parameter because the signal test needs the real one, while the other
        // tests make do with a fixture.
        platform->tools[Platform::Tool::caffeinate] = tool;
        platform->tools[Platform::Tool::pmset] = fixture("fake-pmset");
        // The lambda reads `answer` at the time of the question, so a test can refuse one request
        // and accept the next on the same object.
        delegate.setQuitAsker([this](const QuitQuestion& question) {
            asked << question;
            return answer;
        });
    }

    CaffeinateController& controller() { return delegate.controller(); }

    // Must stay declared before `delegate`: members are initialised in this order, and the
    // delegate is built from this pointer. The tests keep it to change the platform's values
    // later.
    FakePlatform* platform; // owned by the delegate
    AppDelegate delegate;
    QList<QuitQuestion> asked;
    bool answer = false;
};

// Sets the options only; the command runs once the test calls `start`. Its 60 seconds keep it
// alive while the test looks at it.
void runCommand(CaffeinateController& controller)
{
    controller.changeOptions([](CaffeinateOptions& options) {
        options.commandEnabled = true;
        options.command = QStringLiteral("sleep 60");
    });
}

// The empty first argument sends the system bus to an address that leads nowhere, so the launched
// application finds the given session bus and no other. Offscreen rendering spares it a display.
QProcessEnvironment appEnvironment(const QString& sessionBus)
{
    QProcessEnvironment environment = busEnvironment(QString(), sessionBus);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

} // namespace

// The application as a whole: when quitting asks first and what it stops, one instance per
// session, the signals that end it, and what makes it re-read the lid.
class AppTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other tests. The scene graph takes its backend only before the first window
    // exists, so the call cannot move into a test.
    void initTestCase();
    void quitQuestion_data();
    void quitQuestion();
    void quitWhileAskingIsAskedOnce();
    void menuAndCtrlQAskTheSameQuestion();
    void signalQuitsWithoutAskingAndEndsTheTool();
    void lidIsReadWhenAMenuOpensOrTheAppBecomesActive();
    void activateShowsTheWindowWithTheToken();
    void secondStartActivatesTheFirst();
    void secondStartFailsWhenTheFirstDoesNotAnswer();
    void qtTextsAreGerman();
};

void AppTest::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void AppTest::quitQuestion_data()
{
    QTest::addColumn<bool>("command");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("sleepAfterRun");
    QTest::addColumn<bool>("running");
    // An empty optional stands for quitting without a question.
    QTest::addColumn<std::optional<QuitQuestion>>("question");

    const std::optional<QuitQuestion> none;
    const QString command = QStringLiteral("Ein Befehl läuft noch");
    QTest::newRow("idle") << false << false << false << false << none;
    QTest::newRow("a run without a command") << false << false << false << true << none;
    QTest::newRow("a timer") << false << true << false << false
                             << std::optional(
                                    QuitQuestion {QStringLiteral("Melatonin ist aktiv"), melatoninText});
    QTest::newRow("a run that ends in sleep")
        << false << false << true << true
        << std::optional(QuitQuestion {QStringLiteral("Melatonin ist aktiv"), melatoninText});
    // The option alone asks nothing: without a run there is no pending sleep to lose. The row
    // above differs just in `running` and does expect a question.
    QTest::newRow("sleep after a run, none running") << false << false << true << false << none;
    QTest::newRow("a command") << true << false << false << true
                               << std::optional(QuitQuestion {
                                      command, QStringLiteral("Beim Beenden wird der Befehl abgebrochen.")});
    QTest::newRow("a command that ends in sleep")
        << true << false << true << true << std::optional(QuitQuestion {command, longCommandText});
    // The timer alone supplies the part about sleep here, as `sleepAfterRun` is false; the result
    // is the same long text as in the row before.
    QTest::newRow("a command and a timer")
        << true << true << false << true << std::optional(QuitQuestion {command, longCommandText});
}

// Each row brings the controller into one state, then checks the question twice: as computed by
// `QuitQuestion::about` and as put through `requestQuit`. Rows with a question go through a
// refusal first and an acceptance after it.
void AppTest::quitQuestion()
{
    QFETCH(bool, command);
    QFETCH(bool, timer);
    QFETCH(bool, sleepAfterRun);
    QFETCH(bool, running);
    QFETCH(std::optional<QuitQuestion>, question);
    App app;
    CaffeinateController& controller = app.controller();
    if (command)
        runCommand(controller);
    if (sleepAfterRun) {
        controller.setSleepsAfterCaffeinate(true);
        controller.changeOptions(
            [](CaffeinateOptions& options) { options.timeoutMode = TimeoutMode::duration; });
    }
    if (timer)
        controller.startMelatonin(30);
    if (running)
        controller.start();
    // Compared before any quit request, since an accepted one ends the session the question
    // depends on.
    QCOMPARE(QuitQuestion::about(controller), question);

    QSignalSpy quitting(&app.delegate, &AppDelegate::quitting);
    if (question) {
        // "Abbrechen" leaves everything as it was.
        const std::optional<Session> session = controller.session();
        // Copies, not references, so that the comparisons after the refusal would notice a change
        // in the controller.
        const std::optional<MelatoninSession> melatoninSession = controller.melatoninSession();
        const CaffeinateOptions options = controller.options();
        const MelatoninOptions melatonin = controller.melatonin();
        app.delegate.requestQuit();
        QCOMPARE(app.asked, QList {*question});
        QCOMPARE(quitting.count(), 0);
        QCOMPARE(controller.session(), session);
        QCOMPARE(controller.melatoninSession(), melatoninSession);
        QCOMPARE(controller.options(), options);
        QCOMPARE(controller.melatonin(), melatonin);
        app.answer = true;
    }
    // The pid is taken now because the session is gone after quitting. Zero marks a row without a
    // run and skips the last check.
    const qint32 pid = running ? controller.session()->pid : 0;
    app.delegate.requestQuit();
    // Two questions are the refused and the accepted one; a row without a question must quit on
    // this single request with none noted.
    QCOMPARE(app.asked.size(), question ? 2 : 0);
    QCOMPARE(quitting.count(), 1);
    // Leaving always ends the run, and waits for its tool.
    QVERIFY(!controller.session());
    if (pid)
        QVERIFY(!isRunning(pid));
}

// The asker calls `requestQuit` again from inside itself, as a menu does while a modal dialog runs
// its event loop. The inner call must neither ask again, which would recurse without end, nor add
// a second `quitting`.
void AppTest::quitWhileAskingIsAskedOnce()
{
    App app;
    app.controller().startMelatonin(30);
    int questions = 0;
    app.delegate.setQuitAsker([&](const QuitQuestion&) {
        ++questions;
        // "Beenden" once more from the menu while the question is open.
        app.delegate.requestQuit();
        return true;
    });
    QSignalSpy quitting(&app.delegate, &AppDelegate::quitting);
    app.delegate.requestQuit();
    QCOMPARE(questions, 1);
    QCOMPARE(quitting.count(), 1);
}

// `answer` stays false, so both requests are refused and the application survives the first to
// receive the second. The timer is there because an idle application would quit without asking.
void AppTest::menuAndCtrlQAskTheSameQuestion()
{
    App app;
    app.controller().startMelatonin(30);
    app.delegate.didFinishLaunching();
    OrbWindow& window = app.delegate.mainWindow();
    // The shortcut reaches the window only once it is active, so the key must not be sent earlier.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app.asked.size(), 1);

    // The entry is found by its visible text, so renaming it makes the count below fail.
    for (QAction* action : app.delegate.menuBar().menu().menu()->actions())
        if (action->text() == u"Beenden")
            action->trigger();
    QCOMPARE(app.asked.size(), 2);
    QCOMPARE(app.asked.first(), app.asked.last());
    QCOMPARE(app.asked.first().text, QStringLiteral("Melatonin ist aktiv"));
    QVERIFY(app.controller().melatoninSession());
}

// Uses the real tool with a command, so that there is a process tree to end. Each signal gets an
// `App` of its own, as the one before has already quit.
void AppTest::signalQuitsWithoutAskingAndEndsTheTool()
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        App app(QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate"));
        CaffeinateController& controller = app.controller();
        runCommand(controller);
        controller.start();
        QVERIFY(controller.session());
        QList<qint32> tree;
        // The children appear some time after `start`, hence the retry. The pids are collected
        // before the signal because the tree cannot be walked from a session that has ended.
        QTRY_VERIFY((tree = ProcessLookup::descendants(controller.session()->pid)).size() >= 1);
        tree << controller.session()->pid;

        QSignalSpy quitting(&app.delegate, &AppDelegate::quitting);
        ::kill(::getpid(), number);
        // The signal is sent to the test process itself, and its effect arrives through the event
        // loop, so the count has to be awaited.
        QTRY_COMPARE(quitting.count(), 1);
        QVERIFY(app.asked.isEmpty());
        QVERIFY(!controller.session());
        // Every process of the run got its signal and ends.
        for (const qint32 pid : tree)
            QTRY_VERIFY2(!isRunning(pid), qPrintable(QString::number(pid)));
    }
}

// Changes the fake platform's value and then checks that the controller learns of it from one
// trigger at a time: the submenu, the main menu and activation. The value flips between true and
// false, so each step has a change to notice.
void AppTest::lidIsReadWhenAMenuOpensOrTheAppBecomesActive()
{
    App app;
    app.delegate.didFinishLaunching();
    QVERIFY(QTest::qWaitForWindowActive(&app.delegate.mainWindow()));
    CaffeinateController& controller = app.controller();

    app.platform->lid.insert(QStringLiteral("SleepDisabled"), true);
    // The submenu is taken by position, the fourth entry; a new entry above it would need a new
    // index, and the null check catches an entry without a submenu.
    QMenu* startFor = app.delegate.menuBar().menu().menu()->actions().at(3)->menu();
    QVERIFY(startFor);
    emit startFor->aboutToShow();
    QVERIFY(controller.staysAwakeClosed());

    app.platform->lid.insert(QStringLiteral("SleepDisabled"), false);
    emit app.delegate.menuBar().menu().menu()->aboutToShow();
    QVERIFY(!controller.staysAwakeClosed());

    // The offscreen platform keeps the application active; a desktop reports the change.
    app.platform->lid.insert(QStringLiteral("SleepDisabled"), true);
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // Still the old value: becoming inactive must not read the lid, only becoming active does.
    QVERIFY(!controller.staysAwakeClosed());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(controller.staysAwakeClosed());
}

// This process plays the first instance and the real executable the second. The startup token
// travels from the second's environment over the bus to the `activated` signal, where it must
// arrive unchanged.
void AppTest::activateShowsTheWindowWithTheToken()
{
    PrivateBus bus;
    QVERIFY(bus.start());
    const QDBusConnection connection = bus.connect(QStringLiteral("first"));
    App app(fixture("sleeper"), connection);
    auto* service = new ApplicationService(&app.delegate);
    QVERIFY(service->claim(connection));
    QSignalSpy activated(service, &ApplicationService::activated);
    // A second claim of the same name fails.
    App other(fixture("sleeper"), bus.connect(QStringLiteral("other")));
    QVERIFY(!(new ApplicationService(&other.delegate))->claim(bus.connect(QStringLiteral("other"))));

    QProcess second;
    QProcessEnvironment environment = appEnvironment(bus.address());
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-1234_TIME5678"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KAVENLUFT_APP), {});
    // The wait has to keep the event loop going, since the second instance calls this very process
    // and could get no answer during a blocking wait.
    QVERIFY(waitForEnd(second));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("launcher-1234_TIME5678"));
}

// Both instances are real processes here; the connection `watch` serves only to ask the bus about
// the name.
void AppTest::secondStartActivatesTheFirst()
{
    PrivateBus bus;
    QVERIFY(bus.start());
    const QDBusConnection watch = bus.connect(QStringLiteral("test"));
    QProcess first;
    first.setProcessEnvironment(appEnvironment(bus.address()));
    first.start(QStringLiteral(KAVENLUFT_APP), {});
    QVERIFY(first.waitForStarted());
    // The second may start only after the first holds the name, otherwise either of them could win
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(watch.interface()->isServiceRegistered(SingleInstance::serviceName), 10000);

    QProcess second;
    second.setProcessEnvironment(appEnvironment(bus.address()));
    second.start(QStringLiteral(KAVENLUFT_APP), {});
    QVERIFY(waitForEnd(second));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // A signal quits without asking.
    first.terminate();
    QVERIFY(waitForEnd(first));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
}

void AppTest::secondStartFailsWhenTheFirstDoesNotAnswer()
{
    PrivateBus bus;
    QVERIFY(bus.start());
    // Holds the application's name without offering its service, so the second start finds the
    // name taken but nobody to activate.
    QDBusConnection squatter = bus.connect(QStringLiteral("squatter"));
    QVERIFY(squatter.registerService(SingleInstance::serviceName));
    QProcess second;
    second.setProcessEnvironment(appEnvironment(bus.address()));
    second.start(QStringLiteral(KAVENLUFT_APP), {});
    QVERIFY(waitForEnd(second));
    QCOMPARE(second.exitCode(), 1);
    // Read after the process has ended, when its error output is complete.
    QVERIFY(errorLines(second).contains(QStringLiteral("Kavenluft läuft schon, antwortet aber nicht.")));
}

void AppTest::qtTextsAreGerman()
{
    installQtTranslations();
    // Without a matching translation `translate` returns the source text, so "Cancel" would come
    // back unchanged and the comparison would fail.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Kopieren"));
}

// The class is declared in a .cpp file, so its generated meta-object code has to be included here
// at the end.
QTEST_MAIN(AppTest)
#include "tst_app.moc"
