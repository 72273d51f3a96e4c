/*
 * Decides how a folding orb and its panel open, close and switch content, and tells QML how each
 * step should animate. Clicks, focus changes and the controller's signals all end in the private
 * setters, which also derive what depends on several flags at once. The same state drives the
 * liquid's target height and the part of the window that takes clicks. Two timers run beside this:
 * one refreshes the time each second while the window is visible, the other returns a folded panel
 * to the list once its fade is over.
 */
#include "Views/Orb.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {

// Qt Quick's SpringAnimation advances in steps of 16 ms: velocity = (1 − damping) · velocity +
// spring · distance, then position += velocity · step. Its two parameters are chosen so that
// these steps decay and swing exactly as the damped spring does over the same 16 ms.
constexpr double springStep = 0.016;

// The panel fades in once the liquid has spread.
const Motion panelAppears = Motion::easeOut(140, 260);
const Motion orbReappears = Motion::easeOut(180, 180);
const Motion plainFade = Motion::easeOut(150);
const Motion orbFadesOut = Motion::easeOut(120);
const Motion panelFadesOut = Motion::easeOut(100);
const Motion panelChange = Motion::springy(0.34, 0.86);
const Motion instant;

// Splashes of the liquid's bottom as the content changes: in for a detail, out for the list.
constexpr double detailSplash = -90;
constexpr double listSplash = 70;

} // namespace

// One step of the recurrence above multiplies the area of its position and velocity space by 1 −
// damping. The real spring shrinks it by the square of its decay, hence the factor 2 in the
// exponent. For panelChange (0.34, 0.86) this gives about 0.40.
double Motion::damping() const
{
    // An ease-out has a response of 0, which would divide by zero below.
    if (!isSpring())
        return 0;
    const double frequency = 2 * std::numbers::pi / response;
    return 1 - std::exp(-2 * dampingFraction * frequency * springStep);
}

// Solves the recurrence for its other parameter: 2 − damping − spring · step has to equal 2 ·
// decay · cos(swing angle) for both to oscillate alike. For panelChange that is (2 − 0.399 −
// 1.533) / 0.016, about 4.25. The damping fraction must not exceed 1, or the square root gives
// NaN.
double Motion::spring() const
{
    if (!isSpring())
        return 0;
    const double frequency = 2 * std::numbers::pi / response;
    const double decay = std::exp(-dampingFraction * frequency * springStep);
    const double swing = std::cos(frequency * std::sqrt(1 - dampingFraction * dampingFraction) * springStep);
    return (2 - damping() - 2 * decay * swing) / springStep;
}

Orb::Orb(QObject* parent)
    : Orb(
        LiquidModel::steadyClock, [] { return QDateTime::currentDateTime(); }, parent)
{
}

// The `clock` parameter is already moved from when m_now is set, so m_now has to ask m_clock. That
// works because m_clock is declared before m_now in the class.
Orb::Orb(LiquidModel::MediaClock liquidClock, Clock clock, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_liquid(std::move(liquidClock))
    , m_now(m_clock())
    , m_panelReset(this)
{
    m_summary.setNow(m_now);
    // The summary reports a change with every tick, as its clock text moves on. The intensity is
    // compared with the last one, so QML hears of it only when it really differs.
    connect(&m_summary, &OrbSummary::stateChanged, this, [this] {
        emit labelColorChanged();
        const double intensity = this->intensity();
        if (intensity != m_intensity) {
            m_intensity = intensity;
            emit intensityChanged();
        }
    });
    m_intensity = intensity();

    m_timeline.setInterval(1000);
    connect(&m_timeline, &QTimer::timeout, this, &Orb::tick);
    m_panelReset.setObjectName(QStringLiteral("panelReset"));
    m_panelReset.setSingleShot(true);
    m_panelReset.setInterval(panelResetDelay);
    connect(&m_panelReset, &QTimer::timeout, this, [this] {
        // open() does not stop this timer, so a panel opened again within the delay is protected
        // by this check alone.
        if (!m_isOpen)
            setPanel(std::nullopt, instant);
    });
    // qGuiApp is null when no QGuiApplication exists, and then there is no focus to follow.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Orb::focusWindowChanged);

    // The open panel takes clicks within the liquid's outline, wherever it wobbles.
    connect(&m_liquid, &LiquidModel::frameChanged, this, [this] {
        if (panelTakesClicks())
            updateHitArea();
    });
    connect(this, &Orb::panelTakesClicksChanged, this, &Orb::updateHitArea);

    m_liquid.setReduceMotion(m_reduceMotion);
    // The liquid needs a height before QML reports one: the defaults give 360 + 105 = 465.
    updateLiquidHeight();
}

void Orb::setController(CaffeinateController* controller)
{
    if (controller == m_controller)
        return;
    // Drops only the connections to this object. The summary has its own to the same controller
    // and replaces them in its setController().
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    m_summary.setController(controller);
    // Remembers whether a run is already going, so that taking over a busy controller does not
    // count as a start and shake the liquid.
    m_hadSession = controller && controller->session();
    if (controller) {
        connect(controller, &CaffeinateController::sessionChanged, this, &Orb::sessionChanged);
        connect(controller, &CaffeinateController::isChangingLidChanged, this, [this] {
            if (!m_controller->isChangingLid())
                lidChangeEnded();
        });
    }
    emit controllerChanged();
}

void Orb::setWindow(QWindow* window)
{
    if (window == m_window)
        return;
    // Both this object and the liquid listen to the window, so both have to be disconnected, or
    // moves of the old window would go on waking the liquid.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        disconnect(m_window, nullptr, &m_liquid, nullptr);
    }
    m_window = window;
    // The window may have the focus already. Without this, its first loss of focus would go
    // unnoticed and leave the panel open.
    m_windowIsKey = window && QGuiApplication::focusWindow() == window;
    if (window) {
        connect(window, &QWindow::visibleChanged, this, &Orb::windowVisibilityChanged);
        connect(window, &QWindow::xChanged, &m_liquid, &LiquidModel::wake);
        connect(window, &QWindow::yChanged, &m_liquid, &LiquidModel::wake);
        // The callback may outlive the window, so it holds a guarded pointer and reports no
        // position once the window is gone.
        m_liquid.setWindowOrigin([window = QPointer(window)]() -> std::optional<QPointF> {
            if (!window)
                return std::nullopt;
            return QPointF(window->position());
        });
    } else {
        m_liquid.setWindowOrigin({});
    }
    updateTimeline();
    emit windowChanged();
}

void Orb::setWindowHandle(WindowHandle* handle)
{
    if (handle == m_windowHandle)
        return;
    // Clears the area set on the old handle, which will not hear from this object again.
    if (m_windowHandle)
        m_windowHandle->setHitArea(this, {});
    m_windowHandle = handle;
    updateHitArea();
    emit windowHandleChanged();
}

void Orb::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    // rowsLowered() depends on this flag too: with the panel hidden, turning reduced motion on
    // flips it from true to false.
    changeVisibility([&] {
        m_reduceMotion = on;
        m_liquid.setReduceMotion(on);
        emit reduceMotionChanged();
    });
}

void Orb::setListHeight(double height)
{
    if (height == m_listHeight)
        return;
    m_listHeight = height;
    emit panelHeightChanged();
    // The liquid follows the content on show. A new list height while a detail is open is only
    // stored, and counts once setPanel() goes back to the list.
    if (!m_panel)
        updateLiquidHeight();
}

void Orb::setDetailHeight(double height)
{
    if (height == m_detailHeight)
        return;
    m_detailHeight = height;
    emit panelHeightChanged();
    if (m_panel)
        updateLiquidHeight();
}

double Orb::panelHeight() const
{
    return (m_panel ? m_detailHeight : m_listHeight) + chromeHeight;
}

double Orb::intensity() const
{
    return m_summary.state().isActive ? 1 : 0.3;
}

QColor Orb::labelColor() const
{
    const OrbState state = m_summary.state();
    return state.isActive ? state.tintColor() : Theme::inkSecondary.color();
}

bool Orb::hasScreenSaverButton(const QString& panel) const
{
    return fromRawValue<SettingsPanel>(panel) == SettingsPanel::screen;
}

Motion Orb::rowMotion(int index) const
{
    // Row 0 starts after 240 ms and row 3 after 240 + 3 · 25 = 315 ms.
    return Motion::springy(0.45, 0.7, 240 + 25 * index);
}

void Orb::open()
{
    if (m_isOpen)
        return;
    if (m_controller)
        m_controller->refreshLid();
    // The window moves first, then the liquid spreads.
    if (m_windowHandle)
        m_windowHandle->keepOnScreen(panelHeight());
    // Makes the panel present but not yet clickable, as that also needs m_showsPanel. The last
    // call below sets it, and the hit area follows from there.
    setOpen(true);
    // The folded orb's area takes no pointer while open, so it would never hear it leave.
    if (m_isHovered)
        hover(QVariant());
    m_liquid.setOpen(true);
    setShowsOrb(false, orbFadesOut);
    setShowsPanel(true, m_reduceMotion ? plainFade : panelAppears);
}

void Orb::close()
{
    if (!m_isOpen)
        return;
    // Comes first, so that the panel stops taking clicks at once and a nested close() returns
    // early.
    setOpen(false);
    // Folding the panel applies settings changed during a run.
    if (m_controller && m_controller->needsRestart())
        m_controller->restart();
    m_liquid.setOpen(false);
    setShowsPanel(false, panelFadesOut);
    setShowsOrb(true, m_reduceMotion ? plainFade : orbReappears);
    // The content stays as it is during the fade and changes to the list afterwards. Folding again
    // within the delay starts the wait anew.
    m_panelReset.start();
}

void Orb::back()
{
    if (m_panel)
        select(std::nullopt);
    else
        close();
}

// Splashes even if the panel is already the chosen one, so toggleRun() checks that before it
// calls.
void Orb::select(std::optional<SettingsPanel> panel)
{
    setPanel(panel, m_reduceMotion ? plainFade : panelChange);
    m_liquid.splash(panel ? detailSplash : listSplash);
}

void Orb::select(const QString& panel)
{
    select(fromRawValue<SettingsPanel>(panel));
}

void Orb::toggleRun()
{
    if (!m_controller)
        return;
    if (m_controller->session()) {
        m_controller->stop();
        return;
    }
    // Read before the start, so the answer describes the options as the user left them.
    const bool isInvalid = m_controller->options().validationError().has_value();
    // The controller refuses an invalid start itself, with its message and the alert.
    m_controller->start();
    if (!isInvalid)
        return;
    // Show the panel where the wrong value is.
    open();
    if (m_panel != SettingsPanel::process)
        select(SettingsPanel::process);
}

void Orb::headerAction()
{
    if (m_controller && m_controller->needsRestart())
        m_controller->restart();
    else
        toggleRun();
}

void Orb::toggleSettings()
{
    if (m_isOpen)
        close();
    else
        open();
}

void Orb::hover(const QVariant& point)
{
    // An empty variant, a null or a value that is not a point all mean that the pointer has gone.
    const std::optional<QPointF> pointer
        = point.canConvert<QPointF>() && !point.isNull() ? std::optional(point.toPointF()) : std::nullopt;
    // Qt Quick repeats the pointer's position on every frame that changes the scene: the liquid
    // waking for that would keep itself drawing for good.
    if (pointer == m_liquid.pointer())
        return;
    m_liquid.setPointer(pointer);
    m_liquid.wake();
    emit pointerChanged();
    // The pointer changes with each move, the hover flag only on entering and leaving.
    if (pointer.has_value() != m_isHovered) {
        m_isHovered = pointer.has_value();
        emit isHoveredChanged();
    }
}

void Orb::startScreenSaver()
{
    if (m_controller)
        m_controller->startScreenSaver();
}

void Orb::hideWindow()
{
    if (m_window)
        m_window->hide();
}

// Compares the three derived values before and after `change` and signals those that flipped.
// Unfolding shows the effect: setOpen(true) flips only panelIsPresent, and setShowsPanel(true)
// then flips panelTakesClicks and rowsLowered. Any new code that writes m_isOpen, m_showsPanel or
// m_reduceMotion has to go through here, or QML keeps stale values.
template <typename Change>
void Orb::changeVisibility(Change change)
{
    const bool wasPresent = panelIsPresent();
    const bool tookClicks = panelTakesClicks();
    const bool wasLowered = rowsLowered();
    change();
    if (panelIsPresent() != wasPresent)
        emit panelIsPresentChanged();
    if (panelTakesClicks() != tookClicks)
        emit panelTakesClicksChanged();
    if (rowsLowered() != wasLowered)
        emit rowsLoweredChanged();
}

void Orb::setOpen(bool open)
{
    changeVisibility([&] {
        m_isOpen = open;
        emit isOpenChanged();
    });
}

void Orb::setShowsOrb(bool shows, Motion motion)
{
    // The motion is stored even if the visibility stays the same, so it is ready for the next
    // change.
    if (motion != m_orbMotion) {
        m_orbMotion = motion;
        emit orbMotionChanged();
    }
    if (shows == m_showsOrb)
        return;
    m_showsOrb = shows;
    emit showsOrbChanged();
}

void Orb::setShowsPanel(bool shows, Motion motion)
{
    if (motion != m_panelMotion) {
        m_panelMotion = motion;
        emit panelMotionChanged();
    }
    if (shows == m_showsPanel)
        return;
    changeVisibility([&] {
        m_showsPanel = shows;
        emit showsPanelChanged();
    });
}

void Orb::setPanel(std::optional<SettingsPanel> panel, Motion motion)
{
    if (motion != m_contentMotion) {
        m_contentMotion = motion;
        emit contentMotionChanged();
    }
    if (panel == m_panel)
        return;
    m_panel = panel;
    // Going back to the list leaves m_detailPanel alone. A new detail is announced before
    // panelChanged, so its content is known when QML starts the switch.
    if (panel && panel != m_detailPanel) {
        m_detailPanel = panel;
        emit detailPanelChanged();
    }
    m_summary.setPanel(panelValue());
    emit panelChanged();
    emit panelHeightChanged();
    updateLiquidHeight();
}

void Orb::updateLiquidHeight()
{
    m_liquid.updateTargetHeight(panelHeight());
}

void Orb::updateHitArea()
{
    if (!m_windowHandle)
        return;
    // Stays empty while the panel takes no clicks, which clears the outline set earlier.
    QPainterPath area;
    if (panelTakesClicks()) {
        const LiquidOutline outline = m_liquid.outline();
        area.addPolygon(QPolygonF(QList<QPointF>(outline.points.begin(), outline.points.end())));
        area.closeSubpath();
    }
    m_windowHandle->setHitArea(this, area);
}

void Orb::windowVisibilityChanged()
{
    updateTimeline();
    // A hidden window hears no more of the pointer: it would come back with its close button.
    if (!m_window->isVisible() && m_isHovered)
        hover(QVariant());
}

// The once-a-second timeline runs only while someone can see it.
void Orb::updateTimeline()
{
    if (m_window && m_window->isVisible()) {
        // A timer already running is left alone, as a restart would delay its next tick. Otherwise
        // the time is brought up to date at once, since it stood still while the window was
        // hidden.
        if (!m_timeline.isActive()) {
            tick();
            m_timeline.start();
        }
    } else {
        m_timeline.stop();
    }
}

void Orb::tick()
{
    m_now = m_clock();
    m_summary.setNow(m_now);
    emit nowChanged();
}

// A run starting or ending shakes the liquid.
void Orb::sessionChanged()
{
    const bool hasSession = m_controller->session().has_value();
    // The signal can also come while a session stays in place. Only a change between having one
    // and having none counts.
    if (hasSession == m_hadSession)
        return;
    m_hadSession = hasSession;
    m_liquid.ripple();
}

// Another window taking the focus folds the panel, except while the administrator prompt of the
// lid switch has it. A hidden window keeps its state.
void Orb::focusWindowChanged(QWindow* focus)
{
    const bool wasKey = m_windowIsKey;
    // Updated before any of the returns, so that the next focus change compares with the truth.
    // Focus going to another application arrives as null and counts as a loss.
    m_windowIsKey = m_window && focus == m_window;
    if (!wasKey || m_windowIsKey || !m_window || !m_window->isVisible())
        return;
    if (m_controller && m_controller->isChangingLid())
        return;
    close();
}

void Orb::lidChangeEnded()
{
    // The prompt took the focus without folding the panel. Asking for it back lets a later loss of
    // focus fold the panel again, as that needs the window to have had it.
    if (m_isOpen && m_window && m_window->isVisible())
        m_window->requestActivate();
}
