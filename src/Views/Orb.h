#pragma once

#include "MainWindow.h"
#include "Views/Liquid.h"
#include "Views/Panels.h"
#include "platform/ReduceMotion.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

// How a change of the orb's state animates, after `delay` milliseconds: an ease-out over
// `duration` milliseconds, or a spring with a response (seconds per undamped period) and a
// damping fraction. `spring` and `damping` are that spring as Qt Quick's SpringAnimation takes it.
struct Motion {
    Q_GADGET
    QML_VALUE_TYPE(motion)
    Q_PROPERTY(int delay MEMBER delay CONSTANT)
    Q_PROPERTY(int duration MEMBER duration CONSTANT)
    Q_PROPERTY(bool isSpring READ isSpring CONSTANT)
    Q_PROPERTY(double spring READ spring CONSTANT)
    Q_PROPERTY(double damping READ damping CONSTANT)

public:
    static Motion easeOut(int duration, int delay = 0) { return {delay, duration, 0, 0}; }
    static Motion springy(double response, double dampingFraction, int delay = 0)
    {
        return {delay, 0, response, dampingFraction};
    }

    int delay = 0;
    int duration = 0;
    double response = 0;
    double dampingFraction = 0;

    bool isSpring() const { return response > 0; }
    double spring() const;
    double damping() const;

    bool operator==(const Motion&) const = default;
};

// The orb view's logic: whether the orb is folded or unfolded, which panel it shows, how each
// change animates, and how it reacts to the controller, the window and the desktop. QML lays
// it out; everything it decides lives here.
class Orb : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CaffeinateController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // The window the view lies in: its focus, visibility and moves.
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // The app's handle on that window, which keeps an unfolding panel on screen.
    Q_PROPERTY(WindowHandle* windowHandle READ windowHandle WRITE setWindowHandle NOTIFY windowHandleChanged)
    Q_PROPERTY(LiquidModel* liquid READ liquid CONSTANT)
    Q_PROPERTY(OrbSummary* summary READ summary CONSTANT)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool showsOrb READ showsOrb NOTIFY showsOrbChanged)
    Q_PROPERTY(bool showsPanel READ showsPanel NOTIFY showsPanelChanged)
    // The open detail's raw value, "" for the settings list.
    Q_PROPERTY(QString panel READ panelValue NOTIFY panelChanged)
    // The detail last opened: still shown while it fades out on the way back to the list.
    Q_PROPERTY(QString detailPanel READ detailPanelValue NOTIFY detailPanelChanged)
    Q_PROPERTY(bool isHovered READ isHovered NOTIFY isHoveredChanged)
    // Where the pointer is over the closed orb, while it is.
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY pointerChanged)
    Q_PROPERTY(double listHeight READ listHeight WRITE setListHeight NOTIFY panelHeightChanged)
    Q_PROPERTY(double detailHeight READ detailHeight WRITE setDetailHeight NOTIFY panelHeightChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY panelHeightChanged)

    Q_PROPERTY(bool panelIsPresent READ panelIsPresent NOTIFY panelIsPresentChanged)
    Q_PROPERTY(bool panelTakesClicks READ panelTakesClicks NOTIFY panelTakesClicksChanged)
    Q_PROPERTY(bool rowsLowered READ rowsLowered NOTIFY rowsLoweredChanged)
    Q_PROPERTY(double contentShift READ contentShift NOTIFY reduceMotionChanged)
    Q_PROPERTY(double intensity READ intensity NOTIFY intensityChanged)
    // The small headline over the clock: in the state's colour while something runs.
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY labelColorChanged)

    Q_PROPERTY(Motion orbMotion READ orbMotion NOTIFY orbMotionChanged)
    Q_PROPERTY(Motion panelMotion READ panelMotion NOTIFY panelMotionChanged)
    Q_PROPERTY(Motion contentMotion READ contentMotion NOTIFY contentMotionChanged)
    Q_PROPERTY(Motion hoverMotion READ hoverMotion CONSTANT)

public:
    using Clock = std::function<QDateTime()>;

    // The panel height besides the content: the header and the divider.
    static constexpr double chromeHeight = 105;
    // After folding, the list comes back once the fade is surely over.
    static constexpr int panelResetDelay = 350;

    explicit Orb(QObject* parent = nullptr);
    // With the liquid's media clock and the timeline's clock given.
    Orb(LiquidModel::MediaClock liquidClock, Clock clock, QObject* parent = nullptr);

    CaffeinateController* controller() const { return m_controller; }
    void setController(CaffeinateController* controller);
    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    WindowHandle* windowHandle() const { return m_windowHandle; }
    void setWindowHandle(WindowHandle* handle);
    LiquidModel* liquid() { return &m_liquid; }
    OrbSummary* summary() { return &m_summary; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    QDateTime now() const { return m_now; }
    bool isTimelineRunning() const { return m_timeline.isActive(); }

    bool isOpen() const { return m_isOpen; }
    bool showsOrb() const { return m_showsOrb; }
    bool showsPanel() const { return m_showsPanel; }
    std::optional<SettingsPanel> panel() const { return m_panel; }
    QString panelValue() const { return m_panel ? rawValue(*m_panel) : QString(); }
    QString detailPanelValue() const { return m_detailPanel ? rawValue(*m_detailPanel) : QString(); }
    bool isHovered() const { return m_isHovered; }
    QPointF pointer() const { return m_liquid.pointer().value_or(QPointF()); }
    double listHeight() const { return m_listHeight; }
    void setListHeight(double height);
    double detailHeight() const { return m_detailHeight; }
    void setDetailHeight(double height);
    double panelHeight() const;

    bool panelIsPresent() const { return m_isOpen || m_showsPanel; }
    bool panelTakesClicks() const { return m_isOpen && m_showsPanel; }
    bool rowsLowered() const { return !m_showsPanel && !m_reduceMotion; }
    double contentShift() const { return m_reduceMotion ? 0 : 18; }
    double intensity() const;
    QColor labelColor() const;
    // Only the screen's row offers to start the screen saver at once.
    Q_INVOKABLE bool hasScreenSaverButton(const QString& panel) const;

    Motion orbMotion() const { return m_orbMotion; }
    Motion panelMotion() const { return m_panelMotion; }
    Motion contentMotion() const { return m_contentMotion; }
    Motion hoverMotion() const { return Motion::easeOut(150); }
    // The slide of row `index` of the list as the panel appears: one after the other.
    Q_INVOKABLE Motion rowMotion(int index) const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void back();
    void select(std::optional<SettingsPanel> panel);
    // A panel's raw value, or "" for the list.
    Q_INVOKABLE void select(const QString& panel);
    Q_INVOKABLE void toggleRun();
    // The run button in the panel's header: applies changed settings, else starts or stops.
    Q_INVOKABLE void headerAction();
    // Unfolds, or folds when open.
    Q_INVOKABLE void toggleSettings();
    // The pointer over the closed orb (a point), or gone from it (null).
    Q_INVOKABLE void hover(const QVariant& point);
    Q_INVOKABLE void startScreenSaver();
    // Hides the window; the app keeps running in the tray.
    Q_INVOKABLE void hideWindow();

signals:
    void controllerChanged();
    void windowChanged();
    void windowHandleChanged();
    void reduceMotionChanged();
    void nowChanged();
    void isOpenChanged();
    void showsOrbChanged();
    void showsPanelChanged();
    void panelChanged();
    void detailPanelChanged();
    void isHoveredChanged();
    void pointerChanged();
    void panelHeightChanged();
    void panelIsPresentChanged();
    void panelTakesClicksChanged();
    void rowsLoweredChanged();
    void intensityChanged();
    void labelColorChanged();
    void orbMotionChanged();
    void panelMotionChanged();
    void contentMotionChanged();

private:
    // Every change of the visible state goes through these, so that QML hears of the motion
    // before the change it animates and of the derived values after it.
    void setOpen(bool open);
    void setShowsOrb(bool shows, Motion motion);
    void setShowsPanel(bool shows, Motion motion);
    void setPanel(std::optional<SettingsPanel> panel, Motion motion);
    template <typename Change>
    void changeVisibility(Change change);

    void updateLiquidHeight();
    void updateHitArea();
    void windowVisibilityChanged();
    void updateTimeline();
    void tick();
    void sessionChanged();
    void focusWindowChanged(QWindow* focus);
    void lidChangeEnded();

    Clock m_clock;
    LiquidModel m_liquid;
    OrbSummary m_summary;
    QPointer<CaffeinateController> m_controller;
    QPointer<QWindow> m_window;
    QPointer<WindowHandle> m_windowHandle;
    bool m_reduceMotion = false;
    QDateTime m_now;
    QTimer m_timeline;
    QTimer m_panelReset;

    bool m_isOpen = false;
    bool m_showsOrb = true;
    bool m_showsPanel = false;
    std::optional<SettingsPanel> m_panel;
    std::optional<SettingsPanel> m_detailPanel;
    bool m_isHovered = false;
    double m_listHeight = 360;
    double m_detailHeight = 260;
    Motion m_orbMotion;
    Motion m_panelMotion;
    Motion m_contentMotion;

    bool m_hadSession = false;
    bool m_windowIsKey = false;
    double m_intensity = 0.3;
};

// The desktop's wish for less motion, as QML reads it: DesktopMotion.isOn.
struct DesktopMotionForeign {
    Q_GADGET
    QML_FOREIGN(ReduceMotion)
    QML_NAMED_ELEMENT(DesktopMotion)
    QML_SINGLETON

public:
    static ReduceMotion* create(QQmlEngine*, QJSEngine*) { return new ReduceMotion(); }
};
