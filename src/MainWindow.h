#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>

#include <map>
#include <memory>
#include <optional>

class CaffeinateController;
class OrbWindow;
namespace Xcb {
class SelectionWatch;
}
class Platform;
class QPropertyAnimation;

// Where the orb window goes: the remembered origin, brought back onto a screen, and the rule
// that keeps an unfolded panel visible. Window coordinates: origin top left, y down.
namespace OrbPlacement {

inline constexpr QSize windowSize(428, 706);
// The settings key of the remembered origin.
inline const QString positionKey = QStringLiteral("RareroroziDez");

// "x y", or "x y width height" as an earlier version stored the whole frame; the size is not
// used. Absent for anything else.
std::optional<QPoint> storedOrigin(const QByteArray& stored);
QByteArray originText(QPoint origin);

// `origin` itself when the orb's centre lies on one of `screens`; otherwise the origin that puts
// the window inside the nearest of them (a monitor was unplugged).
QPoint onScreen(QPoint origin, const QList<QRect>& screens);

// Centred on `screen`; on a screen lower than the window its top stays on the screen, with
// the orb near it.
QPoint centred(const QRect& screen);

// The window's new top edge so that a panel of `panelHeight`, unfolding 36 below the top edge,
// ends 24 above the bottom of `visible`; then its top stays 8 inside the top of `visible`,
// which wins when both cannot hold.
int keptOnScreenTop(int windowTop, double panelHeight, const QRect& visible);

} // namespace OrbPlacement

// The orb view's weak handle on its window: reads its origin, makes it the focus window, keeps
// an unfolded panel on screen and hides it. Does nothing once the window is gone.
class WindowHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The orb window gives its view the handle.")
    Q_PROPERTY(QPoint origin READ origin NOTIFY originChanged)

public:
    explicit WindowHandle(OrbWindow* window);

    QPoint origin() const;
    Q_INVOKABLE void makeKey();
    Q_INVOKABLE void hide();
    // Moves the window up or down, animated, so that a panel of that height is visible.
    Q_INVOKABLE void keepOnScreen(double panelHeight);
    // An area that takes clicks (window coordinates), such as the open liquid's outline; an
    // empty path while it takes none.
    void setHitArea(const QObject* owner, const QPainterPath& area);

    bool isMoving() const;

signals:
    void originChanged();

private:
    QPointer<OrbWindow> m_window;
    QPropertyAnimation* m_move = nullptr;
};

// The one orb window: frameless, translucent, fixed 428 × 706, holding the orb view. Closing
// hides it. Only the hit areas of its items take clicks; elsewhere they reach the windows
// behind it.
class OrbWindow : public QQuickWindow {
    Q_OBJECT

public:
    OrbWindow(CaffeinateController& controller, Platform& platform);
    ~OrbWindow() override;

    WindowHandle* windowHandle() { return &m_handle; }
    QQuickItem* rootItem() const { return m_root.get(); }
    // Shows the window in front with the focus; `activationToken` is the launcher's, if any.
    void present(const QString& activationToken = {});

    // `owner`'s part of the area that takes clicks; an empty path while it takes none.
    void setHitArea(const QObject* owner, const QPainterPath& area);
    // The union of every hit area, in window pixels at `scale`.
    QRegion hitRegion(double scale = 1) const;

    // Wayland places windows itself: there the window is moved only by the desktop.
    static bool placesItself();

signals:
    // Ctrl+Q: the user asks to quit.
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Ctrl+W hides the window, Ctrl+Q asks to quit.
    void keyPressEvent(QKeyEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    // A hidden window gives back what it drew with.
    void hideEvent(QHideEvent* event) override;

private:
    void loadView(CaffeinateController& controller);
    void restorePosition();
    void storePosition();
    void applyHitShape();
    void setStartupId(const QString& startupId);

    Platform& m_platform;
    WindowHandle m_handle;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_root;
    std::map<const QObject*, QPainterPath> m_hitAreas;
    bool m_compositing = false;
    std::unique_ptr<Xcb::SelectionWatch> m_compositingWatch;
};

// A hit area of the orb view: a circle, or the whole item when it has none. A press that stays
// within 4 points is a tap; more is a drag for good, and the window follows the pointer by the
// full distance. Clicks outside the circle, and all clicks while disabled, reach what lies
// beneath it. With a label it is an accessible button whose press is a tap.
class DragTapArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // ({center: Qt.point(x, y), radius: r}) in the item's coordinates; null for the whole item.
    Q_PROPERTY(QVariant circle READ circleValue WRITE setCircleValue NOTIFY circleChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel WRITE setAccessibilityLabel NOTIFY
            accessibilityLabelChanged)

public:
    struct Circle {
        QPointF center;
        double radius = 0;
        bool operator==(const Circle&) const = default;
    };
    static constexpr double dragThreshold = 4;

    explicit DragTapArea(QQuickItem* parent = nullptr);
    ~DragTapArea() override;

    const std::optional<Circle>& circle() const { return m_circle; }
    void setCircle(std::optional<Circle> circle);
    QString accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(const QString& label);

    bool contains(const QPointF& point) const override;
    // The area that takes clicks, in window coordinates; empty while disabled or hidden.
    QPainterPath hitArea() const;

signals:
    void circleChanged();
    void accessibilityLabelChanged();
    void tap();
    // The pointer's position while it is over the hit area, null otherwise.
    void hover(const QVariant& point);
    // After every window move of a drag.
    void drag();

protected:
    void componentComplete() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private slots:
    void accessiblePress();

private:
    QVariant circleValue() const;
    void setCircleValue(const QVariant& value);
    void reportHover(const QPointF& point);
    void updateHitArea();
    void updateHitArea(QQuickWindow* in);
    void updateAccessibility();

    std::optional<Circle> m_circle;
    QString m_accessibilityLabel;
    QPointer<QObject> m_accessible;
    QPointer<OrbWindow> m_hitWindow;

    struct Gesture {
        QPointF pressedAt;
        QPoint windowOrigin;
        bool isDrag = false;
    };
    std::optional<Gesture> m_gesture;
    bool m_hovering = false;
};
