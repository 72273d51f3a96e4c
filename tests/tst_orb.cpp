/*
 * Drives the orb through its public methods and checks its navigation, animations, liquid and
 * timeline, and how it follows the controller and its window. Most tests build a rig that joins an
 * orb to a real controller on a fake platform and supplies both of the orb's clocks, so time
 * passes for the liquid only when a test moves it. Navigation tests play lists of step names from
 * their tables. Splashes and ripples are measured as differences in the velocities of the liquid's
 * ring, taken before and after an action. The tests of focus and visibility use real windows and
 * therefore wait for the window system.
 */
#include "OrbSetup.h"
#include "Views/Orb.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>
#include <numeric>

namespace {

// The real controller on the fake platform, and an orb on hand-driven clocks.
struct Rig {
    ControllerFixture f;
    // The liquid's clock, in seconds. It stands still unless settle() moves it, so velocities read
    // before and after an action differ only by that action's impulse.
    double media = 100;
    // Declared last and so destroyed first: its clocks read the two members above, and it was
    // given the fixture's controller.
    Orb orb {[this] { return media; }, [this] { return f.platform.clock; }};

    // The setup is applied before the orb gets the controller, so the orb meets a running session
    // or an invalid process as its starting state.
    explicit Rig(OrbSetup setup = OrbSetup::defaults)
    {
        prepare(f, setup);
        orb.setController(&f.controller());
    }

    CaffeinateController& controller() { return f.controller(); }

    // The reset of the panel after folding has happened (or had nothing to do).
    bool waitForPanelReset()
    {
        // The timer is found by its object name. If it were renamed, the search would give null
        // and the wait would report failure.
        auto* reset = orb.findChild<QTimer*>(QStringLiteral("panelReset"));
        return reset && QTest::qWaitFor([&] { return !reset->isActive(); });
    }

    // Lets the liquid's time run until it rests.
    bool settle()
    {
        // qWaitFor calls the condition again and again while events are handled. Each call moves
        // the clock on by a sixtieth of a second, so the liquid's frames find time has passed. It
        // gives up and returns false at Qt's default timeout.
        return QTest::qWaitFor([&] {
            media += 1.0 / 60;
            return !orb.liquid()->isRunning();
        });
    }

    // Adds up all points, so a push on the whole ring shows multiplied by the number of points.
    // The cast is needed because this method is const; the liquid is only read.
    double velocitySum() const
    {
        const auto& velocity = const_cast<Orb&>(orb).liquid()->velocity();
        return std::accumulate(velocity.begin(), velocity.end(), 0.0);
    }

    // Turns a word from a table into a call on the orb. A failing check in here returns from this
    // method only, so a caller that must stop has to ask QTest::currentTestFailed().
    void perform(const QString& step)
    {
        // A step may carry an argument: "select:" is seven characters long, so mid(7) turns
        // "select:duration" into "duration".
        if (step == u"open")
            orb.open();
        else if (step == u"close")
            orb.close();
        else if (step == u"back")
            orb.back();
        else if (step.startsWith(u"select:"))
            orb.select(step.mid(7));
        else if (step == u"toggleRun")
            orb.toggleRun();
        else if (step == u"headerAction")
            orb.headerAction();
        else if (step == u"settings")
            orb.toggleSettings();
        else if (step == u"reset")
            QVERIFY(waitForPanelReset());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
};

// A 120-point ring has moved as one by `impulse`.
constexpr double ring = LiquidModel::pointCount;

} // namespace

// Each test builds its own orb and controller, so the tests share no state and their order does
// not matter.
class OrbTest : public QObject {
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
    void failedStartShowsTheProcessPanel();
    void changedSettingsApply_data();
    void changedSettingsApply();
    void motions_data();
    void motions();
    void springMatchesItsResponse_data();
    void springMatchesItsResponse();
    void rowsSlideOneAfterTheOther();
    void liquidHeight_data();
    void liquidHeight();
    void splashes_data();
    void splashes();
    void rippleWhenARunStartsAndEnds_data();
    void rippleWhenARunStartsAndEnds();
    void rows_data();
    void rows();
    void hover_data();
    void hover();
    void otherWindowTakesTheFocus_data();
    void otherWindowTakesTheFocus();
    void windowMovesWakeTheLiquid();
    void timelineRunsWhileVisible();
    void intensity();
    void liquidTakesTheNightWithTheSleepTimersPanel();
};

void OrbTest::navigation_data()
{
    QTest::addColumn<OrbSetup>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("isOpen");
    QTest::addColumn<bool>("showsPanel");
    QTest::addColumn<QString>("panel");

    // Writes the open state into two columns, because the panel is expected to show exactly when
    // the orb is open.
    const auto row = [](const char* name, OrbSetup setup, QStringList steps, bool open, const char* panel) {
        QTest::newRow(name) << setup << steps << open << open << QString::fromLatin1(panel);
    };
    row("closed at start", OrbSetup::defaults, {}, false, "");
    row("unfolding shows the list", OrbSetup::defaults, {"open"}, true, "");
    row("a second open changes nothing", OrbSetup::defaults, {"open", "open"}, true, "");
    row("a row opens its detail", OrbSetup::defaults, {"open", "select:duration"}, true, "duration");
    row("Esc in a detail returns to the list", OrbSetup::defaults, {"open", "select:flags", "back"}, true,
        "");
    row("Esc on the list folds", OrbSetup::defaults, {"open", "back"}, false, "");
    row("Esc when folded does nothing", OrbSetup::defaults, {"back"}, false, "");
    row("Fertig folds", OrbSetup::defaults, {"open", "select:terminal", "back", "close"}, false, "");
    // Without a reset step the panel is read while its timer is still pending, so the detail is
    // still there. The next row waits for the timer and finds the list.
    row("folding keeps the detail while it fades", OrbSetup::defaults, {"open", "select:screen", "close"},
        false, "screen");
    row("after folding the list comes back", OrbSetup::defaults, {"open", "select:screen", "close", "reset"},
        false, "");
    // Opening again before the timer has done its work must keep the detail, even after the wait
    // for the reset.
    row("unfolding again at once keeps the detail", OrbSetup::defaults,
        {"open", "select:screen", "close", "open", "reset"}, true, "screen");
    row("Ctrl+, unfolds and folds", OrbSetup::defaults, {"settings", "select:lid", "settings", "reset"},
        false, "");
    // An unknown name does not leave the earlier detail standing: from duration the orb goes to
    // the list, whose panel value is empty.
    row("an unknown panel is the list", OrbSetup::defaults, {"open", "select:duration", "select:nonsense"},
        true, "");
    // The start fails while the orb is folded, so it has to unfold as well as pick the panel. In
    // the two rows after this one it is open already and only the panel changes.
    row("a failed start unfolds to the process panel", OrbSetup::invalidProcess, {"toggleRun"}, true,
        "process");
    row("a failed start leaves another detail", OrbSetup::invalidProcess,
        {"open", "select:duration", "toggleRun"}, true, "process");
    row("a failed start from the header", OrbSetup::invalidProcess, {"open", "headerAction"}, true,
        "process");
    row("a valid start stays folded", OrbSetup::defaults, {"toggleRun"}, false, "");
    row("stopping from the header keeps the list", OrbSetup::running, {"open", "headerAction"}, true, "");
}

void OrbTest::navigation()
{
    QFETCH(OrbSetup, setup);
    QFETCH(QStringList, steps);
    QFETCH(bool, isOpen);
    QFETCH(bool, showsPanel);
    QFETCH(QString, panel);

    Rig rig(setup);
    for (const QString& step : steps) {
        rig.perform(step);
        // A failed step has only left perform(). Without this return the checks below would add
        // misleading failures.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(rig.orb.isOpen(), isOpen);
    QCOMPARE(rig.orb.showsOrb(), !isOpen);
    QCOMPARE(rig.orb.showsPanel(), showsPanel);
    QCOMPARE(rig.orb.panelValue(), panel);
    // The liquid keeps an open state of its own, which has to follow the orb's.
    QCOMPARE(rig.orb.liquid()->isOpen(), isOpen);
    QCOMPARE(rig.orb.panelTakesClicks(), isOpen);
}

// The controller refuses the start itself, with its message and the alert; the orb only shows where.
void OrbTest::failedStartShowsTheProcessPanel()
{
    Rig rig(OrbSetup::invalidProcess);
    // Counted from here, so a beep during the setup would not disturb the comparison.
    const int beeps = rig.f.platform.beeps;
    rig.orb.toggleRun();
    QVERIFY(!rig.controller().session());
    QCOMPARE(rig.f.platform.beeps, beeps + 1);
    QCOMPARE(rig.f.lastKind(), LogEntry::Kind::error);
    QCOMPARE(rig.orb.panelValue(), QStringLiteral("process"));

    // On the process panel already: no second selection and no second splash.
    const double before = rig.velocitySum();
    // The first failure moved the ring when it selected the panel. As the liquid's clock stands
    // still, an equal sum means that no further impulse arrived.
    rig.orb.toggleRun();
    QCOMPARE(rig.velocitySum(), before);
}

void OrbTest::changedSettingsApply_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("folding") << QStringLiteral("close");
    QTest::newRow("the header's button") << QStringLiteral("headerAction");
}

// A changed setting during a run reads "Übernehmen" in the header and restarts the run.
void OrbTest::changedSettingsApply()
{
    QFETCH(QString, by);
    Rig rig(OrbSetup::running);
    QVERIFY(rig.controller().session());
    // A restart is a new process, so a different ID later on proves that the run was replaced and
    // not just kept.
    const qint32 firstRun = rig.controller().session()->pid;
    rig.orb.open();
    // Changing the options does not touch the running process by itself. It only makes
    // needsRestart() true, and the next step applies the change.
    rig.controller().changeOptions(
        [](CaffeinateOptions& options) { options.flags = {CaffeinateFlag::display}; });
    QVERIFY(rig.controller().needsRestart());
    QCOMPARE(rig.orb.summary()->runButton(true, rig.controller().needsRestart()).title,
        QStringLiteral("Übernehmen"));

    rig.perform(by);
    // The old process has to end before the new one starts, so there may be no session for a
    // while. The condition checks for one before it reads the ID.
    QTRY_VERIFY(rig.controller().session() && rig.controller().session()->pid != firstRun);
    QVERIFY(rig.controller().session()->arguments.contains(QStringLiteral("-d")));
    QVERIFY(!rig.controller().needsRestart());
    // Both ways apply the change, but only folding closes the orb.
    QCOMPARE(rig.orb.isOpen(), by == u"headerAction");
}

// Each row names the three motions in force after its last step. With reduced motion the spring of
// the content gives way to a plain easeOut, and no easeOut keeps a second value.
void OrbTest::motions_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Motion>("orb");
    QTest::addColumn<Motion>("panel");
    QTest::addColumn<Motion>("content");

    // A default Motion stands for no animation. Unfolding and folding leave the content with it,
    // since only the orb and the panel move then.
    const Motion none;
    QTest::newRow("unfolding") << false << QStringList {"open"} << Motion::easeOut(120)
                               << Motion::easeOut(140, 260) << none;
    QTest::newRow("unfolding, reduced")
        << true << QStringList {"open"} << Motion::easeOut(120) << Motion::easeOut(150) << none;
    QTest::newRow("folding") << false << QStringList {"open", "close"} << Motion::easeOut(180, 180)
                             << Motion::easeOut(100) << none;
    QTest::newRow("folding, reduced")
        << true << QStringList {"open", "close"} << Motion::easeOut(150) << Motion::easeOut(100) << none;
    QTest::newRow("a detail") << false << QStringList {"open", "select:melatonin"} << Motion::easeOut(120)
                              << Motion::easeOut(140, 260) << Motion::springy(0.34, 0.86);
    QTest::newRow("a detail, reduced")
        << true << QStringList {"open", "select:melatonin"} << Motion::easeOut(120) << Motion::easeOut(150)
        << Motion::easeOut(150);
    // Choosing the detail gave the content a spring. After the reset it must be gone again, so the
    // list returns without sliding.
    QTest::newRow("the list after folding")
        << false << QStringList {"open", "select:screen", "close", "reset"} << Motion::easeOut(180, 180)
        << Motion::easeOut(100) << none;
}

void OrbTest::motions()
{
    QFETCH(bool, reduceMotion);
    QFETCH(QStringList, steps);
    QFETCH(Motion, orb);
    QFETCH(Motion, panel);
    QFETCH(Motion, content);

    Rig rig;
    rig.orb.setReduceMotion(reduceMotion);
    for (const QString& step : steps)
        rig.perform(step);
    QCOMPARE(rig.orb.orbMotion(), orb);
    QCOMPARE(rig.orb.panelMotion(), panel);
    QCOMPARE(rig.orb.contentMotion(), content);
    // With reduced motion the content does not shift sideways or otherwise at all: the distance is
    // zero, whatever the steps were.
    QCOMPARE(rig.orb.contentShift(), reduceMotion ? 0.0 : 18.0);
}

// The same two springs that the tests of the rows and of the content motion expect.
void OrbTest::springMatchesItsResponse_data()
{
    QTest::addColumn<Motion>("motion");
    QTest::newRow("the rows' slide") << Motion::springy(0.45, 0.7);
    QTest::newRow("list and detail") << Motion::springy(0.34, 0.86);
}

// Run through Qt Quick's stepping, the spring peaks when and as high as a damped spring of that
// response and damping fraction does.
void OrbTest::springMatchesItsResponse()
{
    QFETCH(Motion, motion);
    // The textbook formulas for a damped spring starting at rest, valid for a damping fraction
    // below 1. For response 0.45 and fraction 0.7, omega is about 13.96, the peak comes after
    // about 0.315 s and overshoots by about 4.6 percent.
    const double zeta = motion.dampingFraction;
    const double omega = 2 * M_PI / motion.response;
    const double peakTime = M_PI / (omega * std::sqrt(1 - zeta * zeta));
    const double overshoot = std::exp(-M_PI * zeta / std::sqrt(1 - zeta * zeta));

    double position = 0;
    double velocity = 0;
    double peak = 0;
    double peakAt = 0;
    for (int step = 1; step <= 200; ++step) {
        // The new velocity is used at once for the position. The step of 0.016 s appears only in
        // the second line, so spring() and damping() must already be values per step. Two hundred
        // steps cover 3.2 seconds, enough to come to rest.
        velocity += motion.spring() * (1 - position) - motion.damping() * velocity;
        position += velocity * 0.016;
        // Only a strictly higher position counts, so peakAt keeps the first moment of the highest
        // point.
        if (position > peak) {
            peak = position;
            peakAt = step * 0.016;
        }
    }
    // The peak can fall only on a whole step, so its time may be off by up to 0.04 s, which is two
    // and a half steps.
    QVERIFY2(std::abs(peakAt - peakTime) < 0.04, qPrintable(QString::number(peakAt)));
    QVERIFY2(std::abs(peak - 1 - overshoot) < 0.004, qPrintable(QString::number(peak)));
    QVERIFY(std::abs(position - 1) < 0.001);
}

void OrbTest::rowsSlideOneAfterTheOther()
{
    Rig rig;
    // A folded orb keeps its rows lowered, ready to slide up on the next unfolding.
    QVERIFY(rig.orb.rowsLowered());
    QSignalSpy lowered(&rig.orb, &Orb::rowsLoweredChanged);
    rig.orb.open();
    QVERIFY(!rig.orb.rowsLowered());
    QCOMPARE(lowered.count(), 1);
    // The third value grows with the row's index, which puts the rows one after the other: 240 for
    // the first and 390 for the seventh, on average 25 more per row.
    QCOMPARE(rig.orb.rowMotion(0), Motion::springy(0.45, 0.7, 240));
    QCOMPARE(rig.orb.rowMotion(6), Motion::springy(0.45, 0.7, 390));

    // With reduced motion the rows stand still.
    rig.orb.close();
    QVERIFY(rig.orb.rowsLowered());
    rig.orb.setReduceMotion(true);
    // Reducing motion raises the rows at once, even while the orb is folded, and folding no longer
    // lowers them.
    QVERIFY(!rig.orb.rowsLowered());
    rig.orb.open();
    rig.orb.close();
    QVERIFY(!rig.orb.rowsLowered());
}

// The liquid is 105 higher than the content on show and is held between 104 and 600. So 360 gives
// 465, 900 would give 1005 and stops at 600, and -40 would give 65 and is raised to 104.
void OrbTest::liquidHeight_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<double>("listHeight");
    QTest::addColumn<double>("detailHeight");
    QTest::addColumn<double>("target");

    QTest::newRow("the list as first measured") << QString() << 360.0 << 260.0 << 465.0;
    QTest::newRow("a detail of 300") << QStringLiteral("flags") << 360.0 << 300.0 << 405.0;
    // The list's height is measured all the time but must not count while a detail is open: 300 +
    // 105 decides here, not 100 + 105.
    QTest::newRow("the list's height while a detail shows")
        << QStringLiteral("flags") << 100.0 << 300.0 << 405.0;
    QTest::newRow("a detail at the frame's limit") << QStringLiteral("terminal") << 360.0 << 495.0 << 600.0;
    QTest::newRow("never above 600") << QStringLiteral("terminal") << 360.0 << 900.0 << 600.0;
    QTest::newRow("an empty list") << QString() << 0.0 << 260.0 << 105.0;
    QTest::newRow("never below 104") << QString() << -40.0 << 260.0 << 104.0;
}

void OrbTest::liquidHeight()
{
    QFETCH(QString, panel);
    QFETCH(double, listHeight);
    QFETCH(double, detailHeight);
    QFETCH(double, target);

    Rig rig;
    rig.orb.open();
    rig.orb.setListHeight(listHeight);
    rig.orb.setDetailHeight(detailHeight);
    // An empty name selects the list, so rows without a panel test the list's height.
    rig.orb.select(panel);
    QCOMPARE(rig.orb.liquid()->targetHeight(), target);

    // The other height takes over when the content changes.
    rig.orb.select(panel.isEmpty() ? QStringLiteral("duration") : QString());
    // Both heights were set before the switch, so the orb has to remember the one not in use. In
    // the first row the detail's 260 then gives 365.
    const double other = (panel.isEmpty() ? detailHeight : listHeight) + 105;
    QCOMPARE(rig.orb.liquid()->targetHeight(), std::clamp(other, 104.0, 600.0));
}

// The sign gives the direction: going into a detail and coming back push the bottom point opposite
// ways. A failed start pushes like any other step into a detail.
void OrbTest::splashes_data()
{
    QTest::addColumn<OrbSetup>("setup");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("bottomImpulse");

    QTest::newRow("into a detail") << OrbSetup::defaults << QStringList {"select:duration"} << -90.0;
    QTest::newRow("back to the list")
        << OrbSetup::defaults << QStringList {"select:duration", "back"} << 70.0;
    QTest::newRow("folding") << OrbSetup::defaults << QStringList {"close"} << -120.0;
    QTest::newRow("a failed start shows the process panel")
        << OrbSetup::invalidProcess << QStringList {"toggleRun"} << -90.0;
}

// The bottom point of the ring takes the whole splash of the last step.
void OrbTest::splashes()
{
    QFETCH(OrbSetup, setup);
    QFETCH(QStringList, steps);
    QFETCH(double, bottomImpulse);

    Rig rig(setup);
    // The steps begin with an open orb. The splash of unfolding itself is already in the ring and
    // drops out of the difference below.
    rig.orb.open();
    for (const QString& step : steps) {
        // Half of the 120 points is index 60, the point opposite index 0. Reading it before each
        // step separates that step's impulse from those left by earlier ones.
        const double before = rig.orb.liquid()->velocity()[ring / 2];
        rig.perform(step);
        if (step == steps.last())
            QCOMPARE(rig.orb.liquid()->velocity()[ring / 2] - before, bottomImpulse);
    }
}

void OrbTest::rippleWhenARunStartsAndEnds_data()
{
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("in motion") << false;
    QTest::newRow("reduced: the liquid keeps still") << true;
}

void OrbTest::rippleWhenARunStartsAndEnds()
{
    QFETCH(bool, reduceMotion);
    // Rig is not used here, because a connection has to be made to the controller before the orb
    // makes its own.
    ControllerFixture f;
    f.useTool("sleeper");
    CaffeinateController& controller = f.controller();
    double media = 100;
    // Connected around the orb's own reaction, so they see the ring just before and after it.
    QList<double> before;
    QList<double> after;
    // Filled in once the orb exists. The first connection is made earlier, but its lambda runs
    // only when the session changes, which is after that.
    Orb* orbSeen = nullptr;
    const auto sum = [&] {
        const auto& velocity = orbSeen->liquid()->velocity();
        return std::accumulate(velocity.begin(), velocity.end(), 0.0);
    };
    // Qt calls the receivers of a signal in the order they were connected. This one comes before
    // setController() and the second one after it, so the orb's reaction lies between the two
    // readings.
    connect(&controller, &CaffeinateController::sessionChanged, this, [&] { before << sum(); });
    Orb orb([&] { return media; }, [&] { return f.platform.clock; });
    orbSeen = &orb;
    orb.setReduceMotion(reduceMotion);
    orb.setController(&controller);
    connect(&controller, &CaffeinateController::sessionChanged, this, [&] { after << sum(); });

    controller.start();
    QVERIFY(controller.session());
    controller.stop();
    QVERIFY(f.waitForIdle());
    // One change for the start and one for the end. More would mean an extra ripple, fewer a
    // missed one.
    QCOMPARE(before.size(), 2);
    // A ripple pushes each point by -70, so the sum over the 120 points falls by 8400. With
    // reduced motion the ring must stay untouched.
    for (int change = 0; change < 2; ++change)
        QCOMPARE(after[change] - before[change], reduceMotion ? 0.0 : -70 * ring);
}

// The lid's row is shown if the machine has a lid or if its switch is on, so only a machine
// without a lid and with the switch off has six rows.
void OrbTest::rows_data()
{
    QTest::addColumn<bool>("hasLid");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<int>("count");

    QTest::newRow("no lid, switch off: six rows") << false << false << 6;
    QTest::newRow("no lid, switch on: seven rows") << false << true << 7;
    QTest::newRow("a lid: seven rows") << true << false << 7;
}

// The switch may be turned on elsewhere (the tray menu); unfolding reads it again.
void OrbTest::rows()
{
    QFETCH(bool, hasLid);
    QFETCH(bool, switchOn);
    QFETCH(int, count);

    ControllerFixture f;
    // The presence of the key stands for a lid; its value here is false.
    if (hasLid)
        f.platform.lid.insert(QStringLiteral("AppleClamshellState"), false);
    Orb orb;
    orb.setController(&f.controller());
    QCOMPARE(orb.summary()->panels().size(), hasLid ? 7 : 6);
    // The spy is created after the controller was set, so it sees only changes caused from here
    // on.
    QSignalSpy changed(orb.summary(), &OrbSummary::panelsChanged);

    // Set behind the orb's back, after it has read the platform once. The new row can therefore
    // come only from open().
    f.setSleepDisabled(switchOn);
    orb.open();
    QCOMPARE(orb.summary()->panels().size(), count);
    QCOMPARE(orb.summary()->panels().contains(QStringLiteral("lid")), count == 7);
    // The signal is due only when the list really changes, which is without a lid and with the
    // switch on. In the other rows opening must not announce anything.
    QCOMPARE(changed.isEmpty(), hasLid || !switchOn);
}

void OrbTest::hover_data()
{
    QTest::addColumn<QVariant>("point");
    QTest::addColumn<bool>("hovered");

    QTest::newRow("over the orb") << QVariant(QPointF(214, 166)) << true;
    QTest::newRow("gone") << QVariant() << false;
    // A null from QML arrives as a valid variant holding a null pointer, not as an empty one. Both
    // have to mean that the pointer is gone.
    QTest::newRow("null from QML") << QVariant::fromValue(nullptr) << false;
}

void OrbTest::hover()
{
    QFETCH(QVariant, point);
    QFETCH(bool, hovered);

    Rig rig;
    QSignalSpy changed(&rig.orb, &Orb::isHoveredChanged);
    rig.orb.hover(point);
    QCOMPARE(rig.orb.isHovered(), hovered);
    QCOMPARE(rig.orb.liquid()->pointer().has_value(), hovered);
    if (hovered)
        QCOMPARE(*rig.orb.liquid()->pointer(), point.toPointF());
    // Only an arriving pointer has to wake the liquid. Without one nothing is demanded of its
    // state.
    QVERIFY(rig.orb.liquid()->isRunning() || !hovered);
    QCOMPARE(changed.count(), hovered ? 1 : 0);

    // The same point once more, as Qt Quick repeats it while the scene changes, lets the
    // liquid come to rest.
    QSignalSpy pointerChanges(&rig.orb, &Orb::pointerChanged);
    // The liquid must be at rest first, otherwise the check after the repeated point could not
    // show that it was left alone.
    QVERIFY(rig.settle());
    rig.orb.hover(point);
    QVERIFY(!rig.orb.liquid()->isRunning());
    QVERIFY(pointerChanges.isEmpty());

    // Leaving again.
    rig.orb.hover(QVariant());
    QVERIFY(!rig.orb.isHovered());
    QVERIFY(!rig.orb.liquid()->pointer());

    // Unfolding leaves the closed orb: after folding, its close button waits for the pointer.
    rig.orb.hover(point);
    // The orb gets no leave event here. open() itself has to drop the pointer, both from the hover
    // state and from the liquid.
    rig.orb.open();
    QVERIFY(!rig.orb.isHovered());
    QVERIFY(!rig.orb.liquid()->pointer());

    // So does hiding the window.
    rig.orb.close();
    QWindow window;
    // Only now does the orb have a window, so this is the first part of the test where hiding can
    // matter.
    rig.orb.setWindow(&window);
    window.show();
    rig.orb.hover(point);
    window.hide();
    QVERIFY(!rig.orb.isHovered());
    QVERIFY(!rig.orb.liquid()->pointer());
}

// Losing the focus folds the orb except in two cases: while a change of the lid setting is under
// way, and while its window is hidden.
void OrbTest::otherWindowTakesTheFocus_data()
{
    QTest::addColumn<bool>("lidPrompt");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("folds") << false << false << false;
    QTest::newRow("the lid's prompt keeps it open") << true << false << true;
    QTest::newRow("hiding the window keeps its state") << false << true << true;
}

void OrbTest::otherWindowTakesTheFocus()
{
    QFETCH(bool, lidPrompt);
    QFETCH(bool, hidden);
    QFETCH(bool, staysOpen);

    Rig rig;
    QWindow orbWindow;
    QWindow other;
    // The windows lie side by side without overlapping, so neither covers the other when the focus
    // moves.
    orbWindow.setGeometry(0, 0, 428, 706);
    other.setGeometry(500, 0, 100, 100);
    rig.orb.setWindow(&orbWindow);
    orbWindow.show();
    other.show();
    orbWindow.requestActivate();
    // Activation is a request to the window system and takes effect later. The orb is opened only
    // after its window has the focus, so that there is a focus to lose.
    QTRY_COMPARE(QGuiApplication::focusWindow(), &orbWindow);
    rig.orb.open();

    if (lidPrompt) {
        // The system does not show the new value until the test says so: the change stays open.
        rig.controller().setStaysAwakeClosed(true);
        QVERIFY(rig.controller().isChangingLid());
    }
    // Hidden before the other window is activated, so the focus leaves a window that is no longer
    // visible.
    if (hidden)
        orbWindow.hide();
    other.requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), &other);
    QCOMPARE(rig.orb.isOpen(), staysOpen);

    if (lidPrompt) {
        // The awaited value appears, which lets the change finish. The focus must then return to
        // the orb's window without the test asking for it.
        rig.f.setSleepDisabled(true);
        QTRY_VERIFY(!rig.controller().isChangingLid());
        QTRY_COMPARE(QGuiApplication::focusWindow(), &orbWindow);
        QVERIFY(rig.orb.isOpen());
    }
}

void OrbTest::windowMovesWakeTheLiquid()
{
    Rig rig;
    QWindow window;
    window.setGeometry(100, 100, 428, 706);
    rig.orb.setWindow(&window);
    // A new orb's liquid may still be moving. Only from rest does running prove that the move of
    // the window woke it.
    QVERIFY(rig.settle());
    window.setPosition(160, 120);
    QVERIFY(rig.orb.liquid()->isRunning());
}

void OrbTest::timelineRunsWhileVisible()
{
    Rig rig;
    QWindow window;
    rig.orb.setWindow(&window);
    // Having a window is not enough; the timeline starts when that window is shown.
    QVERIFY(!rig.orb.isTimelineRunning());

    // The clock moves on while the window is hidden, so an equal time after show() means it was
    // read at that moment and not kept from the setup.
    rig.f.platform.clock = rig.f.platform.clock.addSecs(90);
    window.show();
    QVERIFY(rig.orb.isTimelineRunning());
    QCOMPARE(rig.orb.now(), rig.f.platform.clock);
    QCOMPARE(rig.orb.summary()->now(), rig.f.platform.clock);

    rig.f.platform.clock = rig.f.platform.clock.addSecs(1);
    QSignalSpy ticks(&rig.orb, &Orb::nowChanged);
    // The tick comes from a real timer, but the time it reports is read from the platform's clock,
    // which moved by exactly one second. The limit of three seconds leaves room for a slow
    // machine.
    QVERIFY(ticks.wait(3000));
    QCOMPARE(rig.orb.now(), rig.f.platform.clock);

    window.hide();
    QVERIFY(!rig.orb.isTimelineRunning());
}

// The liquid's glow and the headline light up while something runs.
void OrbTest::intensity()
{
    Rig rig;
    QSignalSpy changed(&rig.orb, &Orb::intensityChanged);
    QCOMPARE(rig.orb.intensity(), 0.3);
    QCOMPARE(rig.orb.labelColor(), Theme::inkSecondary.color());
    rig.controller().start();
    // The controller's start is seen at once, without waiting for events.
    QCOMPARE(rig.orb.intensity(), 1.0);
    QCOMPARE(rig.orb.labelColor(), rig.orb.summary()->state().tintColor());
    // One start makes one step from 0.3 to 1.0, with no values in between announced.
    QCOMPARE(changed.count(), 1);
    rig.controller().stop();
    // Stopping takes effect only when the process has ended, so the dimmed value can be expected
    // only after this wait.
    QVERIFY(rig.f.waitForIdle());
    QCOMPARE(rig.orb.intensity(), 0.3);

    // A sleep timer alone lights it too.
    rig.controller().startMelatonin(30);
    QCOMPARE(rig.orb.intensity(), 1.0);
    QCOMPARE(rig.orb.labelColor(), Theme::night.color());
    // Called off here, so no sleep timer is still set when the rig is taken down.
    rig.controller().cancelMelatonin();
}

// The liquid turns to the sleep timer's colour while its panel is open and the timer is set.
void OrbTest::liquidTakesTheNightWithTheSleepTimersPanel()
{
    Rig rig;
    // Setting the timer is only half of the condition: on the list the tint is still that of being
    // awake.
    rig.controller().setSleepsAfterCaffeinate(true);
    rig.orb.open();
    QCOMPARE(rig.orb.summary()->tint(), Theme::awake.color());
    rig.orb.select(QStringLiteral("melatonin"));
    QCOMPARE(rig.orb.summary()->tint(), Theme::night.color());
    rig.orb.select(QStringLiteral("duration"));
    QCOMPARE(rig.orb.summary()->tint(), Theme::awake.color());
    rig.orb.select(QStringLiteral("melatonin"));
    // Leaving through back() has to reset the tint just as choosing another panel did above.
    rig.orb.back();
    QCOMPARE(rig.orb.summary()->tint(), Theme::awake.color());
}

// These tests create windows, so they need an application object with GUI support, which this
// macro provides.
QTEST_MAIN(OrbTest)
#include "tst_orb.moc"
