/*
 * Simulates a ring of points around a fixed origin, each with a radius and a radial velocity, that
 * springs between a circle and a rounded rectangle. Changes such as opening, a splash or a new
 * target height wake a timer. Each tick measures the elapsed time and advances the morph and
 * height springs, then the target radii, then the ring that chases them. The timer stops once the
 * motion has stayed below the rest limits for a run of ticks. `outline` turns the current radii
 * into a closed, sampled curve with running lengths, from which `stretch` and `bottom` cut partial
 * paths.
 */
#include "Views/Liquid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;

// The open panel, a rounded rectangle hanging from the circle's top edge.
constexpr double panelLeft = 44;
constexpr double panelWidth = 340;
constexpr double panelTop = 36;
constexpr double panelCornerRadius = 34;
constexpr double initialHeight = 470;
// Half of this height less the corner radius leaves 104 / 2 − 34 = 18 points of straight side, a
// margin for the height spring, which can swing past its target.
constexpr double minimumTargetHeight = 104;
constexpr double maximumTargetHeight = 600;

// Far enough to leave any panel the window can hold; 22 halvings give 900 / 2²² points.
constexpr double rectSearchLimit = 900;
constexpr int rectSearchSteps = 22;

constexpr double closedCircleOffset = LiquidModel::origin.y() - LiquidModel::circleCentre.y();

// Morph springs: opening is slightly bouncy, closing is firmer.
constexpr double openingStiffness = 70;
// Critical damping for stiffness 70 would be 2·√70 ≈ 16.7, so 10.5 overshoots by about 8 %.
// Closing, with 17 against 21.9, still overshoots by about 2 %, which takes the morph below 0.
constexpr double openingDamping = 10.5;
constexpr double closingStiffness = 120;
constexpr double closingDamping = 17;
constexpr double heightStiffness = 240;
constexpr double heightDamping = 24;
constexpr double rectRefreshThreshold = 0.25;

constexpr double hoverReach = 140;
constexpr double hoverRate = 8;
// The drip at the bottom: a small bulge at rest, a larger one while hovered.
constexpr double dripAtRest = 3;
constexpr double dripHovered = 9;
// In squared radians: the bulge falls to 1/e at √0.07 ≈ 0.26 rad, about 15° from the bottom.
constexpr double dripWidth = 0.07;

// Ring springs, integrated in a few substeps per tick so the stiff coupling stays stable.
constexpr int substeps = 3;
// The ring's stiffest mode, neighbours moving in opposition, has 4 · 900 + 380 = 3980. A single
// step of 1/30 s would give 3980 / 900 ≈ 4.4, beyond the limit of 4 for this integration; three
// substeps bring it to about 0.5. Recheck this when raising a stiffness or the longest tick.
constexpr double neighbourStiffness = 900;
constexpr double restoringStiffness = 380;
constexpr double ringDamping = 20;
constexpr double pointerPull = 4200;
// In squared points: the pull falls to 1/e at √2600 ≈ 51 points from the pointer.
constexpr double pointerPullWidth = 2600;
constexpr double maximumStray = 26;
constexpr double minimumRadius = 20;

// Both smoothing factors are shares per tick and are not scaled by the time step.
constexpr double windowVelocitySmoothing = 0.5;
constexpr double windowAccelerationSmoothing = 0.4;
constexpr double windowAccelerationLimit = 12000;

// Impulses.
constexpr double openingFling = 160;
constexpr double closingSplash = -120;
constexpr double rippleImpulse = 70;

// Below these the liquid counts as still.
constexpr double morphVelocityRest = 0.01;
constexpr double morphRest = 0.003;
constexpr double heightVelocityRest = 0.5;
constexpr double heightRest = 0.5;
constexpr double hoverRest = 0.01;
constexpr double windowAccelerationRest = 40;
constexpr double pointVelocityRest = 1.5;
constexpr double pointRest = 0.4;

// 60 Hz in the whole milliseconds QTimer takes: 16 rather than 17, so that no display frame
// goes without a step; each step uses the time that really passed.
constexpr std::chrono::milliseconds tickInterval {16};
// The lower bound keeps the divisions by the time step finite; the upper one keeps the springs
// stable after a stall.
constexpr double shortestTick = 0.001;
constexpr double longestTick = 1.0 / 30;
constexpr int calmTicksBeforeRest = 16;

// Bottom reflection: the lower arc without 20° on either side.
constexpr double bottomMargin = 0.35;

// y grows downward, so a positive sine means a point below the origin; the result is 1 at the very
// bottom and 0 from the sides upwards.
double lowerHalf(double sine)
{
    return std::max(sine, 0.0);
}

// Limits each axis separately, so a diagonal vector may keep a length of up to √2 · `limit`.
QPointF clamped(QPointF vector, double limit)
{
    return {std::clamp(vector.x(), -limit, limit), std::clamp(vector.y(), -limit, limit)};
}

double length(QPointF vector)
{
    return std::sqrt(QPointF::dotProduct(vector, vector));
}

// Quadratic Bézier from the midpoint before `corner` to the midpoint after it.
QPointF smoothCorner(QPointF before, QPointF corner, QPointF after, double t)
{
    // Neighbouring corners share a midpoint, and both curves run along the same edge there, so the
    // joined outline has no kink. The curve passes near the corner, not through it: at t = 0.5 it
    // is 1/8 before + 3/4 corner + 1/8 after.
    const QPointF start = (before + corner) / 2;
    const QPointF end = (corner + after) / 2;
    const double u = 1 - t;
    return u * u * start + 2 * u * t * corner + t * t * end;
}

} // namespace

LiquidOutline::Stretch LiquidOutline::stretch(double fraction) const
{
    // The fraction is one of arc length, not of point count, so equal steps cover equal distances
    // however unevenly the samples lie.
    const double wanted = std::clamp(fraction, 0.0, 1.0) * lengths.back();
    Stretch result {QPainterPath(points.front()), points.back()};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (lengths[i + 1] < wanted) {
            result.path.lineTo(points[i + 1]);
            continue;
        }
        const double span = lengths[i + 1] - lengths[i];
        // Coinciding samples give a span of 0; taking 0 then avoids a division by zero.
        const double u = span > 0 ? (wanted - lengths[i]) / span : 0;
        result.end = points[i] + u * (points[i + 1] - points[i]);
        result.path.lineTo(result.end);
        break;
    }
    return result;
}

QPainterPath LiquidOutline::bottom(QPointF around) const
{
    QPainterPath path;
    bool started = false;
    for (const QPointF& point : points) {
        const double angle = std::atan2(point.y() - around.y(), point.x() - around.x());
        // Angles are positive below `around`, so this drops the upper half as well as the margins.
        // The samples run clockwise on screen from the top, so for a point inside the ring the
        // kept ones follow one another and form a single arc. The path stays empty if none
        // qualifies.
        if (angle <= bottomMargin || angle >= pi - bottomMargin)
            continue;
        if (started) {
            path.lineTo(point);
        } else {
            path.moveTo(point);
            started = true;
        }
    }
    return path;
}

double LiquidModel::steadyClock()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

LiquidModel::LiquidModel(QObject* parent)
    : LiquidModel(&LiquidModel::steadyClock, parent)
{
}

LiquidModel::LiquidModel(MediaClock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    for (int i = 0; i < pointCount; ++i) {
        // Starts at the top, −π/2, and runs clockwise on screen because y grows downward.
        const double theta = double(i) / pointCount * 2 * pi - pi / 2;
        m_cosines[i] = std::cos(theta);
        m_sines[i] = std::sin(theta);
        // Distance from the origin to the closed circle along the ray, the positive root of the
        // ray-circle equation. With the origin d below the centre, the top ray gives radius + d
        // and the bottom ray radius − d. The origin must lie inside the circle.
        const double offset = closedCircleOffset * m_sines[i];
        m_toCircle[i] = std::sqrt(offset * offset + circleRadius * circleRadius
                            - closedCircleOffset * closedCircleOffset)
            - offset;
        // The exponent for `updateTargets`: 1.5 from the sides upwards, falling to 0.6 at the
        // bottom.
        m_lag[i] = 1.5 - 0.9 * lowerHalf(m_sines[i]);
    }
    m_radius = m_toCircle;
    m_target = m_toCircle;
    // Needs the sines and cosines filled in above.
    updateRect(initialHeight);

    // A precise timer on the main thread: Qt's nested loops for window moves and menus keep
    // dispatching it, so the liquid goes on moving while the user drags or browses a menu.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &LiquidModel::tick);
}

void LiquidModel::setWindowOrigin(WindowOrigin windowOrigin)
{
    m_windowOrigin = std::move(windowOrigin);
}

void LiquidModel::setOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    if (!open) {
        splash(closingSplash);
    } else {
        // The lower half is flung outwards; with reduced motion the next step discards it.
        for (int i = 0; i < pointCount; ++i) {
            const double lower = lowerHalf(m_sines[i]);
            // Squaring gathers the fling at the bottom: 160 there, 80 at 45° below the side, 0 at
            // the side.
            m_velocity[i] += openingFling * lower * lower;
        }
    }
    // Still needed after `splash`, which returns without waking when motion is reduced.
    wake();
}

void LiquidModel::splash(double strength)
{
    if (m_reduceMotion)
        return;
    // A positive strength drives the lower half outwards, a negative one inwards.
    for (int i = 0; i < pointCount; ++i)
        m_velocity[i] += strength * lowerHalf(m_sines[i]);
    wake();
}

void LiquidModel::ripple()
{
    if (m_reduceMotion)
        return;
    // All points get the same inward push, so the coupling between neighbours adds nothing by
    // itself and the ring contracts as a whole.
    for (double& velocity : m_velocity)
        velocity -= rippleImpulse;
    wake();
}

void LiquidModel::wake()
{
    // Restarts the countdown to rest even while the timer is running.
    m_calmFrames = 0;
    if (m_timer.isActive())
        return;
    // Otherwise the first step would count the whole rest as elapsed time, up to the longest tick.
    m_lastTick = m_clock();
    // Wherever the window went while the liquid rested, that is no acceleration.
    m_lastOrigin.reset();
    m_timer.start();
}

void LiquidModel::updateTargetHeight(double panelHeight)
{
    const double height = std::clamp(panelHeight, minimumTargetHeight, maximumTargetHeight);
    // Differences of up to half a point are ignored, so tiny layout changes don't restart the
    // animation.
    if (std::abs(height - m_targetHeight) <= heightRest)
        return;
    m_targetHeight = height;
    wake();
}

// Advances everything by `dt` seconds and returns whether something still moves. The order
// matters: the ring needs this step's targets and window acceleration, and the targets need the
// current morph, hover and rectangle.
bool LiquidModel::step(double dt)
{
    const double morphTarget = m_isOpen ? 1 : 0;
    if (m_reduceMotion) {
        m_morph = morphTarget;
        m_morphVelocity = 0;
        m_height = m_targetHeight;
        m_heightVelocity = 0;
    } else {
        const double stiffness = m_isOpen ? openingStiffness : closingStiffness;
        const double damping = m_isOpen ? openingDamping : closingDamping;
        // Velocity first, then position from the new velocity: this order keeps the spring from
        // gaining energy as it would if both used the old values.
        m_morphVelocity += (-stiffness * (m_morph - morphTarget) - damping * m_morphVelocity) * dt;
        m_morph += m_morphVelocity * dt;
        m_heightVelocity
            += (-heightStiffness * (m_height - m_targetHeight) - heightDamping * m_heightVelocity) * dt;
        m_height += m_heightVelocity * dt;
    }

    // Compared with the height last used, not that of the previous step, so slow changes add up
    // until they trigger the search.
    if (std::abs(m_height - m_rectHeight) > rectRefreshThreshold)
        updateRect(m_height);

    // 1 when closed and 0 when open, held there while the spring overshoots either end.
    const double closedness = m_morph >= 0 ? 1 - std::min(m_morph, 1.0) : 1;

    const bool hovers = m_pointer && !m_isOpen && length(*m_pointer - circleCentre) < hoverReach;
    const double hoverTarget = hovers ? 1 : 0;
    // Covers a share of the remaining way, about 13 % in 1/60 s; the cap of 1 keeps a long step
    // from passing the target.
    m_hover += (hoverTarget - m_hover) * std::min(hoverRate * dt, 1.0);

    updateTargets(closedness);
    updateWindowInertia(dt);

    if (m_reduceMotion) {
        // With reduced motion the ring jumps to its target and stored impulses are dropped,
        // leaving the hover fade as the one thing that can keep the timer running.
        m_radius = m_target;
        m_velocity.fill(0);
        return std::abs(m_hover - hoverTarget) > hoverRest;
    }

    integrateRing(dt, closedness);
    return isMoving(morphTarget, hoverTarget);
}

void LiquidModel::updateTargets(double closedness)
{
    const double drip = (dripHovered * m_hover + dripAtRest) * closedness;
    for (int i = 0; i < pointCount; ++i) {
        // Lower points have the smaller exponent: they lead when opening and trail when closing.
        const double base = m_morph > 0 ? std::pow(m_morph, m_lag[i]) : m_morph;
        // The angle jumps by a full turn at the left side, but there the bump is already about
        // e^−35, so the jump has no visible effect.
        const double fromBottom = std::atan2(m_sines[i], m_cosines[i]) - pi / 2;
        const double bump = std::exp(fromBottom * fromBottom / -dripWidth);
        m_target[i] = bump * drip + m_toCircle[i] + base * (m_toRect[i] - m_toCircle[i]);
    }
}

void LiquidModel::integrateRing(double dt, double closedness)
{
    const double s = dt / substeps;
    // The liquid lags behind its window: when the window accelerates to the right, points on the
    // left are pushed outwards and those on the right inwards.
    const QPointF acceleration = m_windowAcceleration;
    const double pull = pointerPull * closedness;
    const bool pulls = m_pointer && closedness > 0;

    for (int substep = 0; substep < substeps; ++substep) {
        // Deviations are taken before any point moves, so the result doesn't depend on the order
        // in which the points are visited.
        for (int i = 0; i < pointCount; ++i)
            m_deviation[i] = m_radius[i] - m_target[i];

        for (int i = 0; i < pointCount; ++i) {
            // Adding `pointCount` first keeps the remainder from turning negative at index 0.
            const int previous = (i + pointCount - 1) % pointCount;
            const int next = (i + 1) % pointCount;
            double force
                = neighbourStiffness * (m_deviation[previous] + m_deviation[next] - 2 * m_deviation[i])
                - restoringStiffness * m_deviation[i] - ringDamping * m_velocity[i]
                - (acceleration.x() * m_cosines[i] + acceleration.y() * m_sines[i]);
            if (pulls) {
                const QPointF point = origin + QPointF(m_cosines[i], m_sines[i]) * m_radius[i];
                const QPointF offset = *m_pointer - point;
                const double distanceSquared = QPointF::dotProduct(offset, offset);
                // The pull acts along the ray and outwards, whichever side of the outline the
                // pointer is on.
                force += pull * std::exp(distanceSquared / -pointerPullWidth);
            }
            m_velocity[i] += force * s;
        }

        // A point never strays far from its target, nor comes too close to the reference point.
        for (int i = 0; i < pointCount; ++i) {
            const double moved = std::clamp(
                m_radius[i] + m_velocity[i] * s, m_target[i] - maximumStray, m_target[i] + maximumStray);
            // Applied last, so the minimum wins over the stray limit.
            m_radius[i] = std::max(minimumRadius, moved);
        }
    }
}

bool LiquidModel::isMoving(double morphTarget, double hoverTarget) const
{
    // Speed and distance are both tested: a spring has no speed at its turning point and no
    // distance as it passes its target.
    if (std::abs(m_morphVelocity) > morphVelocityRest || std::abs(m_morph - morphTarget) > morphRest
        || std::abs(m_heightVelocity) > heightVelocityRest || std::abs(m_height - m_targetHeight) > heightRest
        || std::abs(m_hover - hoverTarget) > hoverRest
        || length(m_windowAcceleration) > windowAccelerationRest)
        return true;
    for (int i = 0; i < pointCount; ++i) {
        if (std::abs(m_velocity[i]) > pointVelocityRest || std::abs(m_radius[i] - m_target[i]) > pointRest)
            return true;
    }
    return false;
}

void LiquidModel::updateRect(double height)
{
    const double halfWidth = panelWidth / 2;
    // How far the origin lies below the panel's centre. There is no horizontal counterpart, so the
    // rays are taken to start on the panel's vertical centre line.
    const double centreOffset = origin.y() - (panelTop + height / 2);
    const double straightX = halfWidth - panelCornerRadius;
    const double straightY = height / 2 - panelCornerRadius;
    // Bisection along every ray at once: the rays are independent, so each halving runs over
    // all of them without waiting for one another.
    Ring low {};
    Ring high;
    high.fill(rectSearchLimit);
    for (int n = 0; n < rectSearchSteps; ++n) {
        for (int i = 0; i < pointCount; ++i) {
            // `low` stays inside the panel and `high` outside, which requires the origin itself to
            // be inside.
            const double mid = (low[i] + high[i]) / 2;
            // Signed distance of the ray's point to the rounded rectangle, from its centre.
            const double qx = std::abs(m_cosines[i] * mid) - straightX;
            const double qy = std::abs(m_sines[i] * mid + centreOffset) - straightY;
            const double outside = length({std::max(qx, 0.0), std::max(qy, 0.0)});
            // Negative inside, 0 on the edge. Straight down at height 470, a point 235 below the
            // centre has qy = 235 − 201 = 34 and qx = −136, so the distance is 34 + 0 − 34 = 0.
            const double distance = outside + std::min(std::max(qx, qy), 0.0) - panelCornerRadius;
            if (distance > 0)
                high[i] = mid;
            else
                low[i] = mid;
        }
    }
    for (int i = 0; i < pointCount; ++i)
        m_toRect[i] = (low[i] + high[i]) / 2;
    m_rectHeight = height;
}

void LiquidModel::updateWindowInertia(double dt)
{
    const std::optional<QPointF> windowOrigin
        = m_reduceMotion || !m_windowOrigin ? std::nullopt : m_windowOrigin();
    if (!windowOrigin) {
        m_windowAcceleration = {};
        return;
    }
    // A velocity needs two positions, so the first tick after waking merely records one.
    if (m_lastOrigin) {
        // Qt's screen coordinates already grow downward, like the canvas.
        const QPointF measured = (*windowOrigin - *m_lastOrigin) / dt;
        const QPointF previous = m_windowVelocity;
        m_windowVelocity = previous + (measured - previous) * windowVelocitySmoothing;
        // From rest, a move of 8 points in 0.016 s measures 500 points/s, smoothed to 250. That
        // gives 15625 points/s², limited to 12000, of which 4800 reaches the acceleration in this
        // tick.
        const QPointF raw = clamped((m_windowVelocity - previous) / dt, windowAccelerationLimit);
        m_windowAcceleration += (raw - m_windowAcceleration) * windowAccelerationSmoothing;
    }
    m_lastOrigin = windowOrigin;
}

void LiquidModel::tick()
{
    const double now = m_clock();
    const double dt = std::clamp(now - m_lastTick, shortestTick, longestTick);
    m_lastTick = now;
    const bool moving = step(dt);
    ++m_frame;
    // Emitted before the timer may stop, so the last step is announced too.
    emit frameChanged();
    if (moving) {
        // The calm ticks must be consecutive; one moving tick starts the count again.
        m_calmFrames = 0;
    } else if (++m_calmFrames >= calmTicksBeforeRest) {
        m_timer.stop();
    }
}

LiquidOutline LiquidModel::outline() const
{
    std::array<QPointF, pointCount> corners;
    for (int i = 0; i < pointCount; ++i)
        corners[i] = origin + QPointF(m_cosines[i], m_sines[i]) * m_radius[i];

    // Four samples per corner's curve, starting halfway along the top one.
    LiquidOutline result;
    constexpr int samplesPerCorner = LiquidOutline::sampleCount / pointCount;
    for (int s = 0; s < LiquidOutline::sampleCount; ++s) {
        int k = (s / samplesPerCorner) % pointCount;
        // Sample 0 is corner 0 at t = 0.5 and sample 1 at 0.75; sample 2 reaches 1 and becomes
        // corner 1 at t = 0. The step of 0.25 relies on four samples per corner.
        double t = (s % samplesPerCorner) * 0.25 + 0.5;
        if (t >= 1) {
            k = (k + 1) % pointCount;
            t -= 1;
        }
        result.points[s] = smoothCorner(
            corners[(k + pointCount - 1) % pointCount], corners[k], corners[(k + 1) % pointCount], t);
    }
    // Repeating the first point closes the ring, so the last length is the full perimeter that
    // `stretch` scales by.
    result.points.back() = result.points.front();

    result.lengths.front() = 0;
    for (std::size_t i = 1; i < result.points.size(); ++i)
        result.lengths[i] = result.lengths[i - 1] + length(result.points[i] - result.points[i - 1]);
    result.morph = m_morph;
    return result;
}
