#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

// The orb's outline sampled into a smooth closed polyline: 480 samples clockwise from the top,
// then the first sample again, so the polyline closes on itself.
struct LiquidOutline {
    static constexpr int sampleCount = 480;

    struct Stretch {
        QPainterPath path;
        QPointF end;
    };

    std::array<QPointF, sampleCount + 1> points {};
    // Cumulative polyline length up to each point; the last entry is the perimeter.
    std::array<double, sampleCount + 1> lengths {};
    // The model's morph at sampling time; may lie outside 0…1.
    double morph = 0;

    // The open polyline from the first point over `fraction` (clamped to 0…1) of the
    // perimeter, and the point where it ends.
    Stretch stretch(double fraction) const;
    // The points that lie in the lower arc seen from `around`, leaving out 20° on either side.
    QPainterPath bottom(QPointF around) const;

    bool operator==(const LiquidOutline&) const = default;
};

// A ring of spring-coupled points around a fixed reference point. At rest it is the closed orb
// (a circle); open, it is pulled towards the rounded panel. Coordinates are those of the orb
// window's content (428 × 706, y down). Runs a 60 Hz timer only while something moves; `frame`
// counts the ticks and is the only change observers are told about.
class LiquidModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged)

public:
    static constexpr int pointCount = 120;
    // All point distances are measured from here.
    static constexpr QPointF origin {214, 196};
    // The closed shape: its top edge is the panel's top edge.
    static constexpr QPointF circleCentre {214, 166};
    static constexpr double circleRadius = 130;

    using Ring = std::array<double, pointCount>;
    // Monotonic seconds.
    using MediaClock = std::function<double()>;
    // The window's position in global screen coordinates (y down), or nothing without a window.
    using WindowOrigin = std::function<std::optional<QPointF>()>;

    static double steadyClock();

    explicit LiquidModel(QObject* parent = nullptr);
    explicit LiquidModel(MediaClock clock, QObject* parent = nullptr);

    int frame() const { return m_frame; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    void setWindowOrigin(WindowOrigin windowOrigin);
    bool isOpen() const { return m_isOpen; }
    double targetHeight() const { return m_targetHeight; }
    // The pointer over the orb in canvas coordinates; the caller wakes the model afterwards.
    std::optional<QPointF> pointer() const { return m_pointer; }
    void setPointer(std::optional<QPointF> pointer) { m_pointer = pointer; }

    const Ring& cosines() const { return m_cosines; }
    const Ring& sines() const { return m_sines; }
    const Ring& toCircle() const { return m_toCircle; }
    const Ring& toRect() const { return m_toRect; }
    const Ring& lag() const { return m_lag; }
    const Ring& radius() const { return m_radius; }
    const Ring& velocity() const { return m_velocity; }
    const Ring& target() const { return m_target; }
    double morph() const { return m_morph; }
    double morphVelocity() const { return m_morphVelocity; }
    double height() const { return m_height; }
    double heightVelocity() const { return m_heightVelocity; }
    double rectHeight() const { return m_rectHeight; }
    double hover() const { return m_hover; }
    QPointF windowVelocity() const { return m_windowVelocity; }
    QPointF windowAcceleration() const { return m_windowAcceleration; }
    int calmFrames() const { return m_calmFrames; }
    bool isRunning() const { return m_timer.isActive(); }

    // Morph towards the open panel or back to the circle, with the fitting splash.
    Q_INVOKABLE void setOpen(bool open);
    // Pushes the lower half outwards (positive) or pulls it in (negative), most at the bottom.
    Q_INVOKABLE void splash(double strength);
    // The whole ring contracts and springs back.
    Q_INVOKABLE void ripple();
    // Makes sure the simulation runs.
    Q_INVOKABLE void wake();
    // The panel's measured height: springs towards it (clamped to 104…600) when it differs by
    // more than half a point.
    Q_INVOKABLE void updateTargetHeight(double panelHeight);

    // Advances by `dt` (> 0) seconds; answers whether anything still moves.
    bool step(double dt);
    // One timer tick: a step over the time since the last tick, then a new frame.
    void tick();

    LiquidOutline outline() const;

signals:
    void frameChanged();

private:
    void updateRect(double height);
    void updateWindowInertia(double dt);
    void updateTargets(double closedness);
    void integrateRing(double dt, double closedness);
    bool isMoving(double morphTarget, double hoverTarget) const;

    MediaClock m_clock;
    QTimer m_timer;

    int m_frame = 0;
    bool m_reduceMotion = false;
    WindowOrigin m_windowOrigin;
    bool m_isOpen = false;
    double m_targetHeight = 470;
    std::optional<QPointF> m_pointer;
    Ring m_cosines {};
    Ring m_sines {};
    Ring m_toCircle {};
    Ring m_toRect {};
    Ring m_lag {};
    Ring m_radius {};
    Ring m_velocity {};
    Ring m_target {};
    Ring m_deviation {};
    double m_morph = 0;
    double m_morphVelocity = 0;
    double m_height = 470;
    double m_heightVelocity = 0;
    double m_rectHeight = -1;
    double m_hover = 0;
    std::optional<QPointF> m_lastOrigin;
    QPointF m_windowVelocity;
    QPointF m_windowAcceleration;
    double m_lastTick = 0;
    int m_calmFrames = 0;
};
