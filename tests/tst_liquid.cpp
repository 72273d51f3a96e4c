/*
 * Tests LiquidModel, a ring of points that springs between a closed circle and an open panel, and
 * LiquidOutline, the closed line made from it. Time comes from a hand-driven clock through
 * Rig::tickAfter, or step() is called directly, so results do not depend on the machine's speed;
 * only realTimerStopsWhenCalm waits for the real timer. Many tests run two models side by side and
 * compare their rings, some of them for exact equality. Coordinates are those of the screen, with
 * y growing downwards.
 */
#include "Views/Liquid.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// Ring indices of the four sides, a quarter turn apart. Expected radii are distances from
// LiquidModel::origin, not from the circle's centre.
constexpr int top = 0;
constexpr int right = 30;
constexpr int bottom = 60;
constexpr int left = 90;
constexpr double frameTime = 1.0 / 60;

// A model on a hand-driven clock, with a pretend window that the test can move.
struct Rig {
    // Declared before the model, so they are initialised before the model and its clock exist. The
    // callbacks hold this, so a Rig has to stay where it was created.
    double now = 100;
    std::optional<QPointF> window;
    LiquidModel model {[this] { return now; }};

    Rig()
    {
        model.setWindowOrigin([this] { return window; });
    }

    // Moves the clock first, so the tick sees exactly this much time passed, before the model's
    // own clamping.
    void tickAfter(double seconds)
    {
        now += seconds;
        model.tick();
    }

    // Ticks at 60 Hz until the timer stops; answers false when it never does.
    bool runUntilRest(int maximumTicks = 2000)
    {
        // The limit of 2000 ticks, about 33 simulated seconds, turns a ring that never settles
        // into a failed test instead of an endless loop.
        for (int n = 0; n < maximumTicks && model.isRunning(); ++n)
            tickAfter(frameTime);
        return !model.isRunning();
    }
};

// Repeats the model's own measure of calm, since rippleSettlesThenStopsSixteenTicksLater compares
// the two counts. Changed thresholds in the model have to be changed here as well. A single
// restless point is enough to answer false.
bool ringIsCalm(const LiquidModel& model)
{
    for (int i = 0; i < LiquidModel::pointCount; ++i) {
        if (std::abs(model.velocity()[i]) > 1.5 || std::abs(model.radius()[i] - model.target()[i]) > 0.4)
            return false;
    }
    return true;
}

// Because y grows downwards, 0 is to the right, pi/2 is straight down and negative angles lie
// above the centre.
double angleAround(QPointF point, QPointF centre)
{
    return std::atan2(point.y() - centre.y(), point.x() - centre.x());
}

} // namespace

class LiquidTest : public QObject {
    Q_OBJECT

private slots:
    void freshGeometry_data();
    void freshGeometry();
    void freshModelRests();
    void openingFlingsTheLowerHalfAndClosingSplashes();

    void reduceMotionReachesTargetOnNextTick();
    void reduceMotionIgnoresImpulsesAndDrags();

    void tickClampsElapsedTime_data();
    void tickClampsElapsedTime();
    void rippleSettlesThenStopsSixteenTicksLater();
    void realTimerStopsWhenCalm();

    void radiusStaysInBand_data();
    void radiusStaysInBand();

    void hoverOnlyNearTheClosedOrb_data();
    void hoverOnlyNearTheClosedOrb();
    void pointerPullsUntilFullyOpen();

    void targetHeightFollowsPanel_data();
    void targetHeightFollowsPanel();

    void windowAccelerationSloshesAgainstIt();
    void windowMovedWhileRestingIsNoSlosh();

    void outlineClosesOnItself();
    void outlineStartsAtTopAndRunsClockwise();
    void stretchClampsFraction_data();
    void stretchClampsFraction();
    void bottomArcIsTheLowerArc();
};

void LiquidTest::freshGeometry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("circle");
    QTest::addColumn<double>("rect");
    // The circle has radius 130 and its centre lies 30 above the reference point. That gives 130 +
    // 30 = 160 upwards, 130 - 30 = 100 downwards and sqrt(130² - 30²) = sqrt(16000), about 126.5,
    // to either side. For the panel, 160 above and 310 below add up to its height of 470.
    QTest::newRow("top") << top << 160.0 << 160.0;
    QTest::newRow("right") << right << std::sqrt(16000.0) << 170.0;
    QTest::newRow("bottom") << bottom << 100.0 << 310.0;
    QTest::newRow("left") << left << std::sqrt(16000.0) << 170.0;
}

void LiquidTest::freshGeometry()
{
    QFETCH(int, index);
    QFETCH(double, circle);
    QFETCH(double, rect);
    const LiquidModel model;
    QVERIFY(std::abs(model.toCircle()[index] - circle) < 1e-9);
    QCOMPARE(model.radius()[index], model.toCircle()[index]);
    QCOMPARE(model.target()[index], model.toCircle()[index]);
    QVERIFY2(
        std::abs(model.toRect()[index] - rect) < 0.001, qPrintable(QString::number(model.toRect()[index])));
}

void LiquidTest::freshModelRests()
{
    const LiquidModel model;
    QCOMPARE(model.frame(), 0);
    QVERIFY(!model.isRunning());
    QCOMPARE(model.rectHeight(), 470.0);
    QCOMPARE(model.height(), 470.0);
    QCOMPARE(model.morph(), 0.0);
    // Point 0 points straight up, point 30 to the right: the index runs clockwise on screen.
    QCOMPARE(model.sines()[top], -1.0);
    QVERIFY(std::abs(model.cosines()[right] - 1) < 1e-12);
    QCOMPARE(model.lag()[top], 1.5);
    QVERIFY(std::abs(model.lag()[bottom] - 0.6) < 1e-12);
}

void LiquidTest::openingFlingsTheLowerHalfAndClosingSplashes()
{
    Rig rig;
    rig.model.setOpen(true);
    QVERIFY(rig.model.isRunning());
    // The push is strongest at the bottom and fades to nothing at the sides; the upper half is
    // left alone.
    QCOMPARE(rig.model.velocity()[bottom], 160.0);
    QVERIFY(std::abs(rig.model.velocity()[right]) < 1e-9);
    QCOMPARE(rig.model.velocity()[top], 0.0);

    // Setting the same state again must not push a second time, or the bottom would reach 320.
    rig.model.setOpen(true);
    QCOMPARE(rig.model.velocity()[bottom], 160.0);

    // Impulses add to the motion that is already there: closing gives the bottom -120, and 160 -
    // 120 = 40.
    rig.model.setOpen(false);
    QCOMPARE(rig.model.velocity()[bottom], 40.0);
    QCOMPARE(rig.model.velocity()[top], 0.0);
}

void LiquidTest::reduceMotionReachesTargetOnNextTick()
{
    Rig rig;
    rig.model.setReduceMotion(true);
    rig.model.updateTargetHeight(300);
    rig.model.setOpen(true);
    QVERIFY(rig.model.isRunning());

    rig.tickAfter(frameTime);
    QCOMPARE(rig.model.morph(), 1.0);
    QCOMPARE(rig.model.height(), 300.0);
    QCOMPARE(rig.model.rectHeight(), 300.0);
    // An exact comparison, because with reduced motion the ring is put on its target instead of
    // moving towards it.
    QVERIFY(rig.model.radius() == rig.model.target());
    for (double velocity : rig.model.velocity())
        QCOMPARE(velocity, 0.0);
    // The bottom sits on the smaller panel's lower edge.
    QVERIFY(std::abs(rig.model.radius()[bottom] - (36 + 300 - 196)) < 0.001);
    QVERIFY(rig.runUntilRest());
}

void LiquidTest::reduceMotionIgnoresImpulsesAndDrags()
{
    Rig rig;
    rig.model.setReduceMotion(true);
    rig.model.splash(-120);
    rig.model.ripple();
    // With reduced motion an impulse must not even start the timer.
    QVERIFY(!rig.model.isRunning());
    for (double velocity : rig.model.velocity())
        QCOMPARE(velocity, 0.0);

    rig.window = QPointF(0, 0);
    rig.model.wake();
    // This first tick gives the model a window position to measure later movement from.
    rig.tickAfter(frameTime);
    const LiquidModel::Ring resting = rig.model.radius();
    for (int n = 1; n <= 10; ++n) {
        // The window really accelerates: it goes to 40, 160, 360 and so on, so each step is 80
        // longer than the last. At a constant speed the acceleration would be zero anyway and the
        // test would prove nothing.
        rig.window = QPointF(n * n * 40.0, 0);
        rig.tickAfter(frameTime);
        QCOMPARE(rig.model.windowAcceleration(), QPointF());
        QVERIFY(rig.model.radius() == resting);
    }
}

void LiquidTest::tickClampsElapsedTime_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("simulated");
    // A tick simulates at least 0.001 and at most 1/30 of a second. After a pause of 0.2 seconds
    // the motion therefore continues slowly instead of leaping ahead.
    QTest::newRow("late tick") << 0.2 << 1.0 / 30;
    // 1/64 is exact in binary, so 100 + 1/64 - 100 gives 1/64 again without rounding. With 1/60
    // the exact comparisons in the test could fail.
    QTest::newRow("on time") << 1.0 / 64 << 1.0 / 64;
    QTest::newRow("no time at all") << 0.0 << 0.001;
}

void LiquidTest::tickClampsElapsedTime()
{
    QFETCH(double, elapsed);
    QFETCH(double, simulated);
    Rig ticked;
    ticked.model.ripple();
    ticked.tickAfter(elapsed);

    // The reference takes a single step of the expected length. The rings are compared for exact
    // equality, so the ripple has to be the same every time and tick() must add nothing of its own
    // to the motion.
    LiquidModel stepped;
    stepped.ripple();
    stepped.step(simulated);

    QVERIFY(ticked.model.radius() == stepped.radius());
    QVERIFY(ticked.model.velocity() == stepped.velocity());
    QCOMPARE(ticked.model.frame(), 1);
}

void LiquidTest::rippleSettlesThenStopsSixteenTicksLater()
{
    Rig rig;
    QSignalSpy frames(&rig.model, &LiquidModel::frameChanged);
    rig.model.ripple();
    QVERIFY(rig.model.isRunning());
    QVERIFY(rig.model.velocity()[top] < 0);

    int ticks = 0;
    int calmRun = 0;
    while (rig.model.isRunning() && ticks < 2000) {
        rig.tickAfter(frameTime);
        ++ticks;
        // Counts calm ticks in a row; a single restless one starts the count again.
        calmRun = ringIsCalm(rig.model) ? calmRun + 1 : 0;
        // The timer may stop neither early nor late: while it runs the count stays below 16, and
        // at the stop it is exactly 16.
        if (rig.model.isRunning())
            QVERIFY2(calmRun < 16, qPrintable(QStringLiteral("still running at tick %1").arg(ticks)));
    }
    QVERIFY(!rig.model.isRunning());
    QCOMPARE(calmRun, 16);
    QCOMPARE(rig.model.calmFrames(), 16);
    // A ring that was calm from the start would stop at tick 16, so more ticks prove that the
    // ripple moved it.
    QVERIFY(ticks > 16);
    QCOMPARE(frames.count(), ticks);
    QCOMPARE(rig.model.frame(), ticks);
}

void LiquidTest::realTimerStopsWhenCalm()
{
    LiquidModel model;
    QSignalSpy frames(&model, &LiquidModel::frameChanged);
    model.ripple();
    QVERIFY(model.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!model.isRunning(), 10000);
    // More than 16 frames, since the 16 calm ones come on top of the motion itself.
    QVERIFY(frames.count() > 16);
    QVERIFY(ringIsCalm(model));
    const int restingFrame = model.frame();
    // Long enough for several frames at 60 Hz, so a timer that was still running would change the
    // frame number.
    QTest::qWait(100);
    QCOMPARE(model.frame(), restingFrame);
}

void LiquidTest::radiusStaysInBand_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("panelHeight");
    QTest::addColumn<double>("strength");
    QTest::addColumn<bool>("reachesFloor");
    QTest::newRow("closed, hard outward splashes") << false << 470.0 << 5000.0 << false;
    QTest::newRow("closed, hard inward splashes") << false << 470.0 << -5000.0 << false;
    // The reference point lies below so short a panel: its lower targets fall under the floor.
    QTest::newRow("open short panel, inward splashes") << true << 104.0 << -5000.0 << true;
    QTest::newRow("open tall panel, outward splashes") << true << 600.0 << 5000.0 << false;
}

void LiquidTest::radiusStaysInBand()
{
    QFETCH(bool, open);
    QFETCH(double, panelHeight);
    QFETCH(double, strength);
    QFETCH(bool, reachesFloor);
    LiquidModel model;
    model.updateTargetHeight(panelHeight);
    model.setOpen(open);
    bool floorReached = false;
    for (int n = 0; n < 240; ++n) {
        // New pushes every 20 steps, twelve in all over four simulated seconds, keep the ring at
        // its limits instead of letting it settle.
        if (n % 20 == 0) {
            model.splash(strength);
            model.ripple();
        }
        model.step(frameTime);
        for (int i = 0; i < LiquidModel::pointCount; ++i) {
            const double radius = model.radius()[i];
            const double target = model.target()[i];
            const QString where = QStringLiteral("point %1 at step %2: radius %3, target %4")
                                      .arg(i)
                                      .arg(n)
                                      .arg(radius)
                                      .arg(target);
            QVERIFY2(radius >= 20, qPrintable(where));
            QVERIFY2(radius >= target - 26, qPrintable(where));
            // A radius stays within 26 of its target but never goes below 20. For the panel of 104
            // the lower edge is at 36 + 104 = 140, above the reference point at 196, so the floor
            // can lie beyond the upper limit too. Only a radius of exactly 20 is excused from that
            // limit.
            QVERIFY2(radius <= target + 26 || radius == 20, qPrintable(where));
            floorReached = floorReached || radius == 20;
        }
    }
    // Makes sure the exception above is really used by the short panel and hides nothing in the
    // other rows.
    QCOMPARE(floorReached, reachesFloor);
}

void LiquidTest::hoverOnlyNearTheClosedOrb_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<std::optional<QPointF>>("pointer");
    QTest::addColumn<bool>("hovers");
    const QPointF centre = LiquidModel::circleCentre;
    QTest::newRow("no pointer") << false << std::optional<QPointF>() << false;
    QTest::newRow("at the centre") << false << std::optional(centre) << true;
    // The reach is 140, measured from the circle's centre. This row tells the centres apart: from
    // the reference point, 30 lower, the distance would be sqrt(139² + 30²), about 142, and the
    // pointer would be out of reach.
    QTest::newRow("139 to the right") << false << std::optional(centre + QPointF(139, 0)) << true;
    QTest::newRow("139 below, off the circle") << false << std::optional(centre + QPointF(0, 139)) << true;
    QTest::newRow("141 to the right") << false << std::optional(centre + QPointF(141, 0)) << false;
    QTest::newRow("open, at the centre") << true << std::optional(centre) << false;
}

void LiquidTest::hoverOnlyNearTheClosedOrb()
{
    QFETCH(bool, open);
    QFETCH(std::optional<QPointF>, pointer);
    QFETCH(bool, hovers);
    LiquidModel model;
    model.setOpen(open);
    model.setPointer(pointer);
    model.step(frameTime);
    QCOMPARE(model.hover() > 0, hovers);
    // Hover grows by 8 per second, so one step of 1/60 gives about 0.133; it does not jump to its
    // full value.
    if (hovers)
        QVERIFY(std::abs(model.hover() - 8 * frameTime) < 1e-12);
}

void LiquidTest::pointerPullsUntilFullyOpen()
{
    // Beyond hover reach, but right next to the ring's right point.
    const QPointF nearRight = LiquidModel::origin + QPointF(150, 0);
    // Both models take the same steps and differ only in the pointer, so a difference between them
    // is the pointer's pull.
    LiquidModel pointed;
    LiquidModel plain;
    pointed.setPointer(nearRight);
    pointed.step(frameTime);
    plain.step(frameTime);
    QCOMPARE(pointed.hover(), 0.0);
    QVERIFY(pointed.velocity()[right] > plain.velocity()[right] + 1);
    QVERIFY(pointed.radius()[right] > plain.radius()[right]);

    // One step with reduced motion opens both models fully and clears their velocities, which also
    // removes what the pull had changed. Motion is then allowed again, so that a pull could show
    // itself in the next step.
    for (LiquidModel* model : {&pointed, &plain}) {
        model->setReduceMotion(true);
        model->setOpen(true);
        model->step(frameTime);
        model->setReduceMotion(false);
    }
    QCOMPARE(pointed.morph(), 1.0);
    // 170 to the right is where the open panel's edge is, so the pointer touches the ring and
    // still must not move it.
    pointed.setPointer(LiquidModel::origin + QPointF(170, 0));
    pointed.step(frameTime);
    plain.step(frameTime);
    QVERIFY(pointed.radius() == plain.radius());
    QVERIFY(pointed.velocity() == plain.velocity());
}

void LiquidTest::targetHeightFollowsPanel_data()
{
    QTest::addColumn<double>("panelHeight");
    QTest::addColumn<double>("targetHeight");
    QTest::addColumn<bool>("wakes");
    // Differences of up to half a point are ignored, so small changes in layout do not wake the
    // model. Larger ones are taken over and limited to 104 to 600: 50 becomes 104, and 900 becomes
    // 600.
    QTest::newRow("within half a point above") << 470.4 << 470.0 << false;
    QTest::newRow("exactly half a point below") << 469.5 << 470.0 << false;
    QTest::newRow("just over half a point") << 470.6 << 470.6 << true;
    QTest::newRow("a detail of 300") << 405.0 << 405.0 << true;
    QTest::newRow("too short") << 50.0 << 104.0 << true;
    QTest::newRow("too tall") << 900.0 << 600.0 << true;
}

void LiquidTest::targetHeightFollowsPanel()
{
    QFETCH(double, panelHeight);
    QFETCH(double, targetHeight);
    QFETCH(bool, wakes);
    LiquidModel model;
    model.updateTargetHeight(panelHeight);
    QCOMPARE(model.targetHeight(), targetHeight);
    QCOMPARE(model.isRunning(), wakes);
}

void LiquidTest::windowAccelerationSloshesAgainstIt()
{
    Rig dragged;
    // The same liquid without a window, stepped alongside, shows where the ring would be without
    // the drag.
    LiquidModel still;
    dragged.window = QPointF(500, 300);
    dragged.model.wake();
    // The window speeds up to the right and downwards on screen.
    double speed = 0;
    for (int n = 0; n < 6; ++n) {
        // A constant acceleration of 3000 per second squared: the speed grows by 50 with every
        // tick and reaches 300 after six.
        speed += 3000 * frameTime;
        *dragged.window += QPointF(speed, speed) * frameTime;
        dragged.tickAfter(frameTime);
        // The clock's sums are rounded, so the two models' steps can differ minutely. That is why
        // the rings are compared only by larger and smaller.
        still.step(frameTime);
    }
    QVERIFY(dragged.model.windowVelocity().x() > 0);
    QVERIFY(dragged.model.windowAcceleration().x() > 0);
    QVERIFY(dragged.model.windowAcceleration().y() > 0);
    // The liquid lags behind: it piles up on the left and at the top.
    QVERIFY(dragged.model.radius()[right] < still.radius()[right]);
    QVERIFY(dragged.model.radius()[left] > still.radius()[left]);
    QVERIFY(dragged.model.radius()[bottom] < still.radius()[bottom]);
    QVERIFY(dragged.model.radius()[top] > still.radius()[top]);
}

void LiquidTest::windowMovedWhileRestingIsNoSlosh()
{
    Rig rig;
    rig.window = QPointF(500, 300);
    rig.model.ripple();
    QVERIFY(rig.runUntilRest());

    // The window moves while no ticks run. Read as the movement of one frame, 1000 in 1/60 of a
    // second would be a speed of 60000, so waking has to forget the old position.
    rig.window = QPointF(1500, 900);
    rig.model.wake();
    rig.tickAfter(frameTime);
    QCOMPARE(rig.model.windowAcceleration(), QPointF());
    QCOMPARE(rig.model.windowVelocity(), QPointF());
}

void LiquidTest::outlineClosesOnItself()
{
    LiquidModel model;
    // Disturbs the ring first, so the checks do not rest on the regular shape of the circle.
    model.splash(300);
    for (int n = 0; n < 5; ++n)
        model.step(frameTime);
    const LiquidOutline outline = model.outline();

    // The last point repeats the first one, which closes the line without a separate closing step.
    QCOMPARE(outline.points.back().x(), outline.points.front().x());
    QCOMPARE(outline.points.back().y(), outline.points.front().y());
    QCOMPARE(outline.lengths.front(), 0.0);
    double perimeter = 0;
    // lengths[i] is the distance along the line from the start to point i, so it never shrinks and
    // its last entry is the whole perimeter.
    for (std::size_t i = 1; i < outline.points.size(); ++i) {
        QVERIFY(outline.lengths[i] >= outline.lengths[i - 1]);
        const QPointF step = outline.points[i] - outline.points[i - 1];
        perimeter += std::hypot(step.x(), step.y());
    }
    QVERIFY(std::abs(outline.lengths.back() - perimeter) < 1e-9);
    QCOMPARE(outline.morph, model.morph());
}

void LiquidTest::outlineStartsAtTopAndRunsClockwise()
{
    const LiquidOutline outline = LiquidModel().outline();
    const QPointF start = outline.points.front();
    QVERIFY(std::abs(start.x() - 214) < 1e-9);
    for (const QPointF& point : outline.points)
        QVERIFY(point.y() >= start.y());
    // Starting at the top, a second point further right means clockwise on screen.
    QVERIFY(outline.points[1].x() > start.x());

    // At rest the outline follows the circle, so its quarters end at the circle's sides.
    const double perimeter = outline.lengths.back();
    // About 816.8. The tolerance leaves room for the straight pieces, which are shorter than the
    // arcs they replace.
    QVERIFY(std::abs(perimeter - 2 * std::numbers::pi * 130) < 0.5);
    const QPointF centre = LiquidModel::circleCentre;
    const std::pair<double, QPointF> quarters[] = {
        {0.25, centre + QPointF(130, 0)}, {0.5, centre + QPointF(0, 130)}, {0.75, centre + QPointF(-130, 0)}};
    // Fractions go by length, not by point index. Point 30 lies level with the reference point, 30
    // below the circle's right side, so a quarter counted in points would end in the wrong place.
    for (const auto& [fraction, expected] : quarters) {
        const QPointF end = outline.stretch(fraction).end;
        const QPointF miss = end - expected;
        QVERIFY2(std::hypot(miss.x(), miss.y()) < 0.5,
            qPrintable(QStringLiteral("%1: (%2, %3)").arg(fraction).arg(end.x()).arg(end.y())));
    }
}

void LiquidTest::stretchClampsFraction_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("clamped");
    QTest::newRow("nothing") << 0.0 << 0.0;
    QTest::newRow("below nothing") << -1.0 << 0.0;
    // The end may fall between two points here, so the stretch has to cut a piece to the right
    // length.
    QTest::newRow("a third") << 1.0 / 3 << 1.0 / 3;
    QTest::newRow("everything") << 1.0 << 1.0;
    QTest::newRow("beyond everything") << 1.7 << 1.0;
}

void LiquidTest::stretchClampsFraction()
{
    QFETCH(double, fraction);
    QFETCH(double, clamped);
    LiquidModel model;
    model.ripple();
    model.step(frameTime);
    const LiquidOutline outline = model.outline();
    const LiquidOutline::Stretch stretch = outline.stretch(fraction);
    const QPainterPath& path = stretch.path;

    QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
    // Even an empty stretch keeps its starting point, so there is always an element 0 to read.
    QCOMPARE(QPointF(path.elementAt(0)), outline.points.front());
    QCOMPARE(QPointF(path.elementAt(path.elementCount() - 1)), stretch.end);
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        QCOMPARE(path.elementAt(i).type, QPainterPath::LineToElement);
        const QPointF step = QPointF(path.elementAt(i)) - QPointF(path.elementAt(i - 1));
        length += std::hypot(step.x(), step.y());
    }
    QVERIFY(std::abs(length - clamped * outline.lengths.back()) < 1e-6);
    if (clamped == 1) {
        QCOMPARE(stretch.end, outline.points.front());
        // The full stretch uses the outline's points as they are, without an extra one at the end.
        QCOMPARE(path.elementCount(), int(outline.points.size()));
    }
    if (clamped == 0)
        QCOMPARE(stretch.end, outline.points.front());
}

void LiquidTest::bottomArcIsTheLowerArc()
{
    const LiquidOutline outline = LiquidModel().outline();
    const QPointF centre = LiquidModel::origin;
    const QPainterPath arc = outline.bottom(centre);
    // In radians, about 20 degrees cut off at each end of the lower half. It has to match the
    // margin that bottom() uses, because the points are counted with it below.
    const double margin = 0.35;

    int inArc = 0;
    for (const QPointF& point : outline.points) {
        const double angle = angleAround(point, centre);
        // The condition counts as 1 or 0. The upper half has negative angles and drops out by
        // itself.
        inArc += angle > margin && angle < std::numbers::pi - margin;
    }
    QVERIFY(inArc > 0);
    QCOMPARE(arc.elementCount(), inArc);
    QCOMPARE(arc.elementAt(0).type, QPainterPath::MoveToElement);
    // Clockwise on screen: from the lower right over the bottom to the lower left.
    double previous = margin;
    for (int i = 0; i < arc.elementCount(); ++i) {
        if (i > 0)
            QCOMPARE(arc.elementAt(i).type, QPainterPath::LineToElement);
        const double angle = angleAround(arc.elementAt(i), centre);
        // previous starts at the margin, so this also checks that the first point lies inside the
        // arc.
        QVERIFY(angle > previous);
        previous = angle;
    }
    QVERIFY(previous < std::numbers::pi - margin);

    // Seen from a centre far below the outline, all points lie above it, so none belongs to the
    // arc and the path stays empty.
    QVERIFY(outline.bottom(QPointF(214, 1000)).isEmpty());
}

QTEST_GUILESS_MAIN(LiquidTest)
#include "tst_liquid.moc"
