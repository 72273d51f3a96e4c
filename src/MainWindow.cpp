/*
 * Shows the orb in a transparent, frameless window of fixed size that takes the mouse only where
 * its items want it. Each DragTapArea reports its area in window coordinates to OrbWindow, which
 * unites the areas and applies them as a mask on Wayland or as an X11 shape; the same items turn
 * presses into taps or window drags. The view reaches the window through WindowHandle. On X11 the
 * position is restored at the start, stored at each move and shifted to fit an unfolded panel; on
 * Wayland, where placesItself() is true, all of this is skipped.
 */
#include "MainWindow.h"

#include "CaffeinateController.h"
#include "platform/Platform.h"
#include "platform/RunningApplications.h"
#include "platform/Xcb.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QJSValue>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <cmath>
#include <cstring>

#include <malloc.h>

#include <xcb/shape.h>

namespace {

// The orb's centre in the window; the window counts as on screen while it is.
constexpr QPoint orbCentre(214, 166);
// The unfolded panel starts this far below the window's top edge.
constexpr int panelTop = 36;
// The gaps that keptOnScreenTop() leaves between the panel and the edges of the visible area.
constexpr int panelBottomMargin = 24;
constexpr int panelTopMargin = 8;
constexpr int moveMSecs = 250;

// Replaces the window's shape of the given kind. An empty region sends no rectangles, which leaves
// an empty shape rather than none: as an input shape, it lets every click through.
void setShape(xcb_connection_t* connection, xcb_window_t window, xcb_shape_kind_t kind, const QRegion& region)
{
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region)
        rectangles.push_back({static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
            static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height())});
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
        rectangles.size(), rectangles.data());
}

// The startup notification "remove" message ends the launcher's busy feedback. It goes to the
// root window in pieces of 20 bytes.
void sendStartupRemove(xcb_connection_t* connection, xcb_window_t window, const QString& startupId)
{
    QByteArray quoted = startupId.toUtf8();
    // Backslashes are doubled first; the other way round, those added before the quotes would be
    // doubled too.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"";
    const xcb_atom_t begin = Xcb::atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Xcb::atom(connection, "_NET_STARTUP_INFO");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The terminating NUL ends the message and is sent with it; QByteArray keeps one behind its
    // data. A text of 45 bytes thus makes 46 and goes out as pieces of 20, 20 and 6.
    const qsizetype length = message.size() + 1;
    for (qsizetype offset = 0; offset < length; offset += 20) {
        // Zeroed for each piece, so the unused rest of the last one is zero.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset, std::min<qsizetype>(20, length - offset));
        xcb_send_event(
            connection, false, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

} // namespace

namespace OrbPlacement {

// Takes two or four whole numbers and uses the first two as the origin, but all of them must
// parse: "120 80" gives (120, 80), "120 80 x 9" gives nothing. Empty data counts as one empty
// field and gives nothing either.
std::optional<QPoint> storedOrigin(const QByteArray& stored)
{
    const QList<QByteArray> fields = stored.simplified().split(' ');
    if (fields.size() != 2 && fields.size() != 4)
        return std::nullopt;
    int numbers[4] {};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        bool ok = false;
        numbers[i] = fields[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QPoint(numbers[0], numbers[1]);
}

QByteArray originText(QPoint origin)
{
    return QByteArray::number(origin.x()) + ' ' + QByteArray::number(origin.y());
}

// Leaves the origin alone while the orb's centre is on a screen; otherwise moves the window into
// the nearest one. With a single 1920 by 1080 screen, the origin (1800, 100) puts the centre at
// (2014, 266), 95 pixels beyond the last column, so the window is pulled back. Without screens the
// origin stays.
QPoint onScreen(QPoint origin, const QList<QRect>& screens)
{
    const QPoint centre = origin + orbCentre;
    const QRect* nearest = nullptr;
    int nearestDistance = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(centre))
            return origin;
        // Zero while the centre lies within the screen's columns. Squared distances are enough for
        // comparing, and at equal distance the earlier screen wins.
        const int dx = std::max({screen.left() - centre.x(), 0, centre.x() - screen.right()});
        const int dy = std::max({screen.top() - centre.y(), 0, centre.y() - screen.bottom()});
        const int distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return origin;
    // QRect::right() is the last column, hence the + 1. The inner max() keeps the upper bound from
    // falling below the lower one, which std::clamp() forbids; a window wider than the screen then
    // sits at its left edge.
    const int x = std::clamp(
        origin.x(), nearest->left(), std::max(nearest->left(), nearest->right() + 1 - windowSize.width()));
    const int y = std::clamp(
        origin.y(), nearest->top(), std::max(nearest->top(), nearest->bottom() + 1 - windowSize.height()));
    return QPoint(x, y);
}

QPoint centred(const QRect& screen)
{
    QRect frame(QPoint(), windowSize);
    frame.moveCenter(screen.center());
    // On a screen lower than the window, centring would push the top out of view.
    return QPoint(frame.x(), std::max(frame.y(), screen.top()));
}

// Moves the window up when the panel would end too low, then down when it would start too high.
// With the top at 700, a panel of 400 and a visible height of 1080, the bottom is 700 + 36 + 400 +
// 24 = 1160, so the top becomes 620. The second step wins for a panel that is too tall: its
// beginning stays visible and its end is cut off.
int keptOnScreenTop(int windowTop, double panelHeight, const QRect& visible)
{
    double top = windowTop;
    const double panelBottom = top + panelTop + panelHeight + panelBottomMargin;
    const double visibleBottom = visible.y() + visible.height();
    if (panelBottom > visibleBottom)
        top -= panelBottom - visibleBottom;
    const double panelTopEdge = top + panelTop - panelTopMargin;
    if (panelTopEdge < visible.y())
        top += visible.y() - panelTopEdge;
    return static_cast<int>(std::lround(top));
}

} // namespace OrbPlacement

WindowHandle::WindowHandle(OrbWindow* window)
    : m_window(window)
{
}

QPoint WindowHandle::origin() const
{
    return m_window ? m_window->position() : QPoint();
}

void WindowHandle::makeKey()
{
    if (m_window)
        m_window->requestActivate();
}

void WindowHandle::hide()
{
    if (m_window)
        m_window->hide();
}

void WindowHandle::keepOnScreen(double panelHeight)
{
    if (!m_window || OrbWindow::placesItself())
        return;
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int top = OrbPlacement::keptOnScreenTop(m_window->y(), panelHeight, screen->availableGeometry());
    if (top == m_window->y())
        return;
    // One animation serves all moves. It restarts from the current position, so a panel that
    // changes its height during a move causes no jump. Each step also changes y and is therefore
    // stored like a move by the user.
    if (!m_move) {
        m_move = new QPropertyAnimation(m_window, "y", this);
        m_move->setDuration(moveMSecs);
        m_move->setEasingCurve(QEasingCurve::OutCubic);
    }
    m_move->stop();
    m_move->setStartValue(m_window->y());
    m_move->setEndValue(top);
    m_move->start();
}

bool WindowHandle::isMoving() const
{
    return m_move && m_move->state() == QAbstractAnimation::Running;
}

void WindowHandle::setHitArea(const QObject* owner, const QPainterPath& area)
{
    if (m_window)
        m_window->setHitArea(owner, area);
}

OrbWindow::OrbWindow(CaffeinateController& controller, Platform& platform)
    : m_platform(platform)
    , m_handle(this)
{
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Transparency needs both the alpha channel and the clear background colour. The format has to
    // be set before the native window exists.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    setTitle(QStringLiteral("Kavenluft"));
    // Equal minimum and maximum sizes keep the window from being resized.
    setMinimumSize(OrbPlacement::windowSize);
    setMaximumSize(OrbPlacement::windowSize);
    resize(OrbPlacement::windowSize);

    loadView(controller);
    restorePosition();
    if (xcb_connection_t* connection = Xcb::connection()) {
        // Without a compositing manager, clear pixels show black: then the drawn shape follows
        // the hit area too.
        const xcb_atom_t manager = Xcb::atom(connection, "_NET_WM_CM_S0");
        m_compositing = Xcb::isSelectionOwned(connection, manager);
        m_compositingWatch = std::make_unique<Xcb::SelectionWatch>(connection, manager, [=, this] {
            m_compositing = Xcb::isSelectionOwned(connection, manager);
            applyHitShape();
        });
    }
    // Connected after restorePosition(), so that restoring does not write the position straight
    // back.
    connect(this, &QWindow::xChanged, this, &OrbWindow::storePosition);
    connect(this, &QWindow::yChanged, this, &OrbWindow::storePosition);
    connect(this, &QWindow::xChanged, &m_handle, &WindowHandle::originChanged);
    connect(this, &QWindow::yChanged, &m_handle, &WindowHandle::originChanged);
}

OrbWindow::~OrbWindow()
{
    // Items give their hit areas back as they go, so they go while the window is whole.
    m_root.reset();
    qDeleteAll(contentItem()->childItems());
}

// True on Wayland, where the desktop places the windows and a client can neither learn nor set its
// position. The prefix also covers plugin names such as "wayland-egl".
bool OrbWindow::placesItself()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

void OrbWindow::loadView(CaffeinateController& controller)
{
    QQmlComponent component(&m_engine);
    component.setData("import Kavenluft\nOrbView {}\n", QUrl());
    if (!component.isReady())
        qFatal("The orb view does not load: %s", qPrintable(component.errorString()));
    // Initial properties are set before the view's creation completes, so its bindings find them
    // from the start.
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(&controller)},
            {QStringLiteral("windowHandle"), QVariant::fromValue(&m_handle)},
            {QStringLiteral("applications"), QVariant::fromValue(&m_platform.runningApplications())}}));
    m_root.reset(qobject_cast<QQuickItem*>(view.get()));
    if (!m_root)
        qFatal("The orb view is no item: %s", qPrintable(component.errorString()));
    // Given up only after the cast has succeeded; from here m_root is the owner. setParentItem()
    // puts the view into the scene without owning it.
    view.release();
    m_root->setParentItem(contentItem());
}

void OrbWindow::present(const QString& activationToken)
{
    // The Wayland plugin takes the token from the environment, so it must be there before
    // activation is requested. On X11 the id goes onto the window instead, likewise ahead of the
    // request.
    if (!activationToken.isEmpty() && placesItself())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    show();
    raise();
    if (!activationToken.isEmpty() && !placesItself())
        setStartupId(activationToken);
    requestActivate();
}

void OrbWindow::setStartupId(const QString& startupId)
{
    xcb_connection_t* connection = Xcb::connection();
    if (!connection)
        return;
    const QByteArray id = startupId.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, winId(), Xcb::atom(connection, "_NET_STARTUP_ID"),
        Xcb::atom(connection, "UTF8_STRING"), 8, id.size(), id.constData());
    sendStartupRemove(connection, winId(), startupId);
    // xcb buffers its requests; without the flush they could wait until something else is sent.
    xcb_flush(connection);
}

void OrbWindow::closeEvent(QCloseEvent* event)
{
    // The window lives as long as the app; closing only hides it.
    event->ignore();
    hide();
}

void OrbWindow::keyPressEvent(QKeyEvent* event)
{
    // After the view: a focused item that takes the keys keeps them.
    QQuickWindow::keyPressEvent(event);
    if (event->isAccepted())
        return;
    // The comparison includes the modifiers, so Ctrl+Shift+W does not count as Ctrl+W.
    const QKeySequence keys(event->keyCombination());
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_W)) {
        event->accept();
        hide();
    } else if (keys == QKeySequence(Qt::CTRL | Qt::Key_Q)) {
        event->accept();
        emit quitRequested();
    }
}

void OrbWindow::exposeEvent(QExposeEvent* event)
{
    QQuickWindow::exposeEvent(event);
    // Areas reported before the native window existed could not be applied then; here they take
    // effect.
    applyHitShape();
}

void OrbWindow::hideEvent(QHideEvent* event)
{
    QQuickWindow::hideEvent(event);
    // Once the hide has settled, what the panels left (their script objects, their compiled
    // components) and the memory freed by it go back to the system: the app rests in the tray
    // for hours.
    QTimer::singleShot(0, this, [this] {
        // The order matters: collected objects release their components, the trimmed cache frees
        // its memory, and malloc_trim() returns what is free by then.
        m_engine.collectGarbage();
        m_engine.trimComponentCache();
        malloc_trim(0);
    });
}

void OrbWindow::restorePosition()
{
    if (placesItself())
        return;
    const std::optional<QPoint> stored
        = OrbPlacement::storedOrigin(m_platform.storedData(OrbPlacement::positionKey));
    // Stored data that cannot be read counts as none, and the window is centred on the primary
    // screen.
    if (stored) {
        QList<QRect> screens;
        for (const QScreen* each : QGuiApplication::screens())
            screens << each->availableGeometry();
        setPosition(OrbPlacement::onScreen(*stored, screens));
        return;
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        setPosition(OrbPlacement::centred(primary->availableGeometry()));
}

void OrbWindow::storePosition()
{
    if (!placesItself())
        m_platform.store(OrbPlacement::positionKey, OrbPlacement::originText(position()));
}

// Keeps one area per owner; an empty path removes it. An owner must remove its area before it is
// destroyed, since the map holds its bare address. Unchanged areas end here, which spares the
// window system a request at every repeated report.
void OrbWindow::setHitArea(const QObject* owner, const QPainterPath& area)
{
    if (area.isEmpty()) {
        if (m_hitAreas.erase(owner) == 0)
            return;
    } else {
        auto [entry, added] = m_hitAreas.try_emplace(owner, area);
        if (!added) {
            if (entry->second == area)
                return;
            entry->second = area;
        }
    }
    applyHitShape();
}

// Unites all areas, scaled to the pixels the caller works in. Scaling the path before rounding
// keeps a circle's edge as fine as the native pixels allow.
QRegion OrbWindow::hitRegion(double scale) const
{
    QRegion region;
    const QTransform transform = QTransform::fromScale(scale, scale);
    for (const auto& [owner, area] : m_hitAreas)
        region += QRegion(area.toFillPolygon(transform).toPolygon());
    return region;
}

void OrbWindow::applyHitShape()
{
    // Without a native window there is nothing to shape, and winId() further down would create one
    // too early.
    if (!handle())
        return;
    if (placesItself()) {
        // setMask() takes device-independent pixels, whereas the xcb calls below need native ones.
        setMask(hitRegion());
        return;
    }
    xcb_connection_t* connection = Xcb::connection();
    if (!connection)
        return;
    const QRegion native = hitRegion(devicePixelRatio());
    // The input shape decides where clicks land; outside it they go to the window beneath.
    setShape(connection, winId(), XCB_SHAPE_SK_INPUT, native);
    // Setting no mask removes an earlier bounding shape, so soft edges and shadows outside the hit
    // areas are drawn again once a compositing manager has started.
    if (m_compositing)
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, winId(), 0, 0, XCB_NONE);
    else
        setShape(connection, winId(), XCB_SHAPE_SK_BOUNDING, native);
    xcb_flush(connection);
}

DragTapArea::DragTapArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

// The window outlives its items in normal use, so the entry under this address has to go.
DragTapArea::~DragTapArea()
{
    if (m_hitWindow)
        m_hitWindow->setHitArea(this, {});
}

void DragTapArea::setCircle(std::optional<Circle> circle)
{
    if (m_circle == circle)
        return;
    m_circle = circle;
    // Before the signal, so that its receivers find the window's shape up to date.
    updateHitArea();
    emit circleChanged();
}

QVariant DragTapArea::circleValue() const
{
    if (!m_circle)
        return {};
    return QVariantMap {
        {QStringLiteral("center"), m_circle->center}, {QStringLiteral("radius"), m_circle->radius}};
}

void DragTapArea::setCircleValue(const QVariant& value)
{
    // QML hands over a script object wrapped in a QJSValue, which has to be unwrapped before it
    // can be read as a map. A value without fields, such as null or undefined, removes the circle,
    // and the whole rectangle counts again.
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    const QVariantMap fields = plain.toMap();
    if (fields.isEmpty()) {
        setCircle(std::nullopt);
        return;
    }
    setCircle(Circle {fields.value(QStringLiteral("center")).toPointF(),
        fields.value(QStringLiteral("radius")).toDouble()});
}

void DragTapArea::setAccessibilityLabel(const QString& label)
{
    if (m_accessibilityLabel == label)
        return;
    m_accessibilityLabel = label;
    updateAccessibility();
    emit accessibilityLabelChanged();
}

// Qt Quick asks this to decide whether the pointer is over the item. The point must lie in the
// rectangle and, if there is a circle, in that too, its edge included. With centre (50, 50) and
// radius 40, (74, 82) is exactly 40 away and inside, while (80, 80) is about 42.4 away and
// outside.
bool DragTapArea::contains(const QPointF& point) const
{
    if (!isEnabled() || !QRectF(0, 0, width(), height()).contains(point))
        return false;
    return !m_circle
        || std::hypot(point.x() - m_circle->center.x(), point.y() - m_circle->center.y()) <= m_circle->radius;
}

// A disabled, hidden or sizeless item gives an empty path, which OrbWindow takes as a removal. A
// circle is cut to the item's rectangle, in keeping with contains().
QPainterPath DragTapArea::hitArea() const
{
    QPainterPath area;
    if (!isEnabled() || !isVisible() || width() <= 0 || height() <= 0)
        return area;
    if (m_circle) {
        QPainterPath circle;
        circle.addEllipse(m_circle->center, m_circle->radius, m_circle->radius);
        QPainterPath bounds;
        bounds.addRect(0, 0, width(), height());
        area = circle.intersected(bounds);
    } else {
        area.addRect(0, 0, width(), height());
    }
    // Up to here the path is in item coordinates; the item's origin in the scene shifts it into
    // the window's.
    return area.translated(mapToScene({}));
}

void DragTapArea::componentComplete()
{
    // The base class marks the item as complete, which both updates below require. Their earlier
    // calls, made while the properties were being set, returned without effect.
    QQuickItem::componentComplete();
    updateAccessibility();
    updateHitArea();
}

void DragTapArea::mousePressEvent(QMouseEvent* event)
{
    if (!window()) {
        event->ignore();
        return;
    }
    // Global coordinates, because the window moves under the pointer during a drag and local ones
    // would move with it.
    m_gesture = Gesture {event->globalPosition(), window()->position()};
    event->accept();
}

void DragTapArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_gesture || !window())
        return;
    const QPointF delta = event->globalPosition() - m_gesture->pressedAt;
    // A press stays a possible tap until the pointer is farther than dragThreshold from where it
    // went down. After that it remains a drag, even if the pointer returns.
    if (!m_gesture->isDrag) {
        if (std::hypot(delta.x(), delta.y()) <= dragThreshold)
            return;
        m_gesture->isDrag = true;
        if (OrbWindow::placesItself()) {
            // The desktop moves the window from here on.
            window()->startSystemMove();
            emit drag();
            return;
        }
    }
    if (OrbWindow::placesItself())
        return;
    // Reckoned from the press and not from the last event, so rounding errors do not add up. A
    // window at (300, 200) dragged by (30, 40) goes to (330, 240).
    window()->setPosition(m_gesture->windowOrigin + delta.toPoint());
    emit drag();
}

void DragTapArea::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = m_gesture && !m_gesture->isDrag;
    // Cleared before tap() is emitted, so a receiver finds no gesture in progress. The place of
    // the release does not matter, only that no drag began.
    m_gesture.reset();
    event->accept();
    if (tapped)
        emit tap();
}

void DragTapArea::mouseUngrabEvent()
{
    // When something else takes the mouse, no release arrives here; a gesture left over would turn
    // later moves into a drag.
    m_gesture.reset();
}

void DragTapArea::hoverEnterEvent(QHoverEvent* event)
{
    reportHover(event->position());
}

void DragTapArea::hoverMoveEvent(QHoverEvent* event)
{
    reportHover(event->position());
}

void DragTapArea::hoverLeaveEvent(QHoverEvent*)
{
    m_hovering = false;
    emit hover(QVariant());
}

// A point outside the circle is reported with an empty value, just like the pointer leaving the
// item.
void DragTapArea::reportHover(const QPointF& point)
{
    m_hovering = contains(point);
    emit hover(m_hovering ? QVariant(point) : QVariant());
}

void DragTapArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    updateHitArea();
}

void DragTapArea::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    switch (change) {
    case ItemEnabledHasChanged:
        // A disabled item must not go on looking hovered, so the end of the hover is reported
        // here.
        if (!isEnabled() && m_hovering) {
            m_hovering = false;
            emit hover(QVariant());
        }
        updateAccessibility();
        updateHitArea();
        break;
    case ItemSceneChange:
        // The window being entered, or null on leaving one; with null the old window merely loses
        // the area.
        updateHitArea(value.window);
        break;
    case ItemVisibleHasChanged:
        updateHitArea();
        break;
    default:
        break;
    }
}

void DragTapArea::updateHitArea()
{
    updateHitArea(window());
}

void DragTapArea::updateHitArea(QQuickWindow* in)
{
    if (!isComponentComplete())
        return;
    auto* orbWindow = qobject_cast<OrbWindow*>(in);
    // On a change of window the old one must give up the area first, or it would keep taking
    // clicks there.
    if (m_hitWindow && m_hitWindow != orbWindow)
        m_hitWindow->setHitArea(this, {});
    m_hitWindow = orbWindow;
    if (orbWindow)
        orbWindow->setHitArea(this, hitArea());
}

// Creates the attached object at the first call that finds its type and only updates its
// properties afterwards. While the type is unknown, the item works without accessibility and the
// next call tries again.
void DragTapArea::updateAccessibility()
{
    if (!isComponentComplete())
        return;
    if (!m_accessible) {
        // Qt Quick's accessibility is the attached "Accessible" object; it is reached by name,
        // since its class is not public.
        const QMetaObject* attachedType = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
        if (!attachedType)
            return;
        m_accessible
            = qmlAttachedPropertiesObject(this, qmlAttachedPropertiesFunction(this, attachedType), true);
        if (!m_accessible)
            return;
        connect(m_accessible, SIGNAL(pressAction()), this, SLOT(accessiblePress()));
    }
    // A button without a label or in a disabled state is hidden from assistive tools.
    const bool accessible = !m_accessibilityLabel.isEmpty() && isEnabled();
    m_accessible->setProperty("role", QVariant::fromValue(QAccessible::Button));
    m_accessible->setProperty("name", m_accessibilityLabel);
    m_accessible->setProperty("ignored", !accessible);
}

void DragTapArea::accessiblePress()
{
    // Assistive tools trigger this without a mouse event, so contains() has not checked the
    // enabled state.
    if (isEnabled())
        emit tap();
}
