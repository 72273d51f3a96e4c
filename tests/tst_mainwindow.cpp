#include "ControllerFixture.h"
#include "MainWindow.h"
#include "Views/Orb.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

using Steps = QList<QPoint>;

namespace {

const DragTapArea::Circle orb {QPointF(214, 166), 136};

// The orb window on a fake platform, shown and focused, with a hit area over the whole frame.
struct ShownWindow {
    explicit ShownWindow(ControllerFixture& f)
        : window(f.controller(), f.platform)
    {
        window.setPosition(100, 50);
        // Only the test's own areas: the orb view's are hidden with it.
        window.rootItem()->setVisible(false);
        window.show();
        window.requestActivate();
        // Only the test's own area: the orb view's areas are tested with the view.
        window.rootItem()->setVisible(false);
        area = new DragTapArea(window.contentItem());
        area->setSize(QSizeF(428, 706));
        area->setCircle(orb);
    }

    bool ready() { return QTest::qWaitForWindowActive(&window); }

    // The pointer at a point of the screen, whatever the window's position is now.
    QPoint local(QPoint global) const { return global - window.position(); }

    OrbWindow window;
    DragTapArea* area = nullptr;
};

} // namespace

// The orb window: its frame and remembered origin, keeping a panel on screen, the hit areas
// that tell taps from drags and let clicks outside them through, and its two shortcuts.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storedOrigin_data();
    void storedOrigin();
    void onScreen_data();
    void onScreen();
    void centred_data();
    void centred();
    void keptOnScreenTop_data();
    void keptOnScreenTop();
    void frameAndRestoredOrigin_data();
    void frameAndRestoredOrigin();
    void movesAreRemembered();
    void keepOnScreenMovesAnimatedOnlyWhenNeeded();
    void tapOrDrag_data();
    void tapOrDrag();
    void hover_data();
    void hover();
    void clicksOutsideReachWhatLiesBeneath_data();
    void clicksOutsideReachWhatLiesBeneath();
    void hitRegionIsTheUnionOfEnabledAreas();
    void accessibleButton();
    void closeAndShortcuts();
    void viewGetsControllerAndHandle();
};

void MainWindowTest::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void MainWindowTest::storedOrigin_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<std::optional<QPoint>>("origin");
    QTest::newRow("origin") << QByteArray("120 -40") << std::optional(QPoint(120, -40));
    QTest::newRow("a frame of another size") << QByteArray("10 20 300 400") << std::optional(QPoint(10, 20));
    QTest::newRow("nothing") << QByteArray() << std::optional<QPoint>();
    QTest::newRow("words") << QByteArray("links oben") << std::optional<QPoint>();
    QTest::newRow("three numbers") << QByteArray("1 2 3") << std::optional<QPoint>();
    QTest::newRow("fractions") << QByteArray("1.5 2") << std::optional<QPoint>();
    QTest::newRow("beyond int") << QByteArray("99999999999 0") << std::optional<QPoint>();
}

void MainWindowTest::storedOrigin()
{
    QFETCH(QByteArray, stored);
    QFETCH(std::optional<QPoint>, origin);
    QCOMPARE(OrbPlacement::storedOrigin(stored), origin);
    if (origin)
        QCOMPARE(OrbPlacement::storedOrigin(OrbPlacement::originText(*origin)), origin);
}

void MainWindowTest::onScreen_data()
{
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPoint>("expected");
    // Two screens side by side; the right one is smaller.
    QTest::newRow("on the left screen") << QPoint(100, 50) << QPoint(100, 50);
    QTest::newRow("orb on the right screen, frame across both") << QPoint(1700, 10) << QPoint(1700, 10);
    QTest::newRow("far right: onto the right screen") << QPoint(5000, 100) << QPoint(1920 + 1280 - 428, 100);
    QTest::newRow("below the right screen") << QPoint(2500, 1500) << QPoint(2500, 1024 - 706);
    QTest::newRow("above the left screen") << QPoint(300, -2000) << QPoint(300, 0);
    QTest::newRow("left of everything") << QPoint(-3000, 400) << QPoint(0, 400);
}

void MainWindowTest::onScreen()
{
    QFETCH(QPoint, origin);
    QFETCH(QPoint, expected);
    const QList<QRect> screens {QRect(0, 0, 1920, 1200), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(OrbPlacement::onScreen(origin, screens), expected);
}

void MainWindowTest::centred_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("a tall screen") << QRect(0, 0, 1920, 1200) << QPoint(746, 247);
    QTest::newRow("a second screen") << QRect(1920, 100, 1280, 1024) << QPoint(2346, 259);
    QTest::newRow("lower than the window: top on the screen") << QRect(0, 30, 640, 420) << QPoint(106, 30);
}

void MainWindowTest::centred()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(OrbPlacement::centred(screen), origin);
}

void MainWindowTest::keptOnScreenTop_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<double>("panelHeight");
    QTest::addColumn<int>("expected");
    // Visible area: y 30 to 830.
    QTest::newRow("fits: stays") << 100 << 400.0 << 100;
    QTest::newRow("fits exactly: stays") << 370 << 400.0 << 370;
    QTest::newRow("bottom rule: 24 remain below the panel") << 500 << 400.0 << 370;
    QTest::newRow("top rule: panel 8 below the visible top") << -20 << 200.0 << 2;
    QTest::newRow("too tall: the top rule wins") << 300 << 900.0 << 2;
}

void MainWindowTest::keptOnScreenTop()
{
    QFETCH(int, top);
    QFETCH(double, panelHeight);
    QFETCH(int, expected);
    const QRect visible(0, 30, 1280, 800);
    const int kept = OrbPlacement::keptOnScreenTop(top, panelHeight, visible);
    QCOMPARE(kept, expected);
    // The panel starts 36 below the window's top.
    QVERIFY(kept + 36 >= visible.top() + 8);
}

void MainWindowTest::frameAndRestoredOrigin_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QPoint>("origin");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centred = OrbPlacement::centred(screen);
    QTest::newRow("nothing stored: centred") << QByteArray() << centred;
    QTest::newRow("an origin") << QByteArray("30 40") << QPoint(30, 40);
    QTest::newRow("a frame of another size: only its origin")
        << QByteArray("30 40 200 100") << QPoint(30, 40);
    QTest::newRow("corrupt: centred") << QByteArray("@Point(30 40)") << centred;
    QTest::newRow("off every screen: brought back") << QByteArray(
        "9000 -9000") << QPoint(std::max(screen.left(), screen.right() + 1 - 428), screen.top());
}

void MainWindowTest::frameAndRestoredOrigin()
{
    QFETCH(QByteArray, stored);
    QFETCH(QPoint, origin);
    ControllerFixture f;
    if (!stored.isEmpty())
        f.platform.stored.insert(OrbPlacement::positionKey, stored);
    OrbWindow window(f.controller(), f.platform);
    QCOMPARE(window.position(), origin);
    QCOMPARE(window.size(), QSize(428, 706));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.title(), QStringLiteral("Kavenluft"));
    QVERIFY(window.flags().testFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint));
    QCOMPARE(window.color(), QColor(Qt::transparent));
    QCOMPARE(window.format().alphaBufferSize(), 8);
}

void MainWindowTest::movesAreRemembered()
{
    ControllerFixture f;
    OrbWindow window(f.controller(), f.platform);
    window.setPosition(77, 88);
    QCOMPARE(f.platform.stored.value(OrbPlacement::positionKey), QByteArray("77 88"));
    OrbWindow again(f.controller(), f.platform);
    QCOMPARE(again.position(), QPoint(77, 88));
}

void MainWindowTest::keepOnScreenMovesAnimatedOnlyWhenNeeded()
{
    ControllerFixture f;
    OrbWindow window(f.controller(), f.platform);
    const QRect visible = window.screen()->availableGeometry();
    window.setPosition(visible.left(), visible.top() + 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    WindowHandle* handle = window.windowHandle();

    // A panel that fits: no move, no animation.
    handle->keepOnScreen(visible.height() - 50 - 36 - 24 - 10);
    QVERIFY(!handle->isMoving());
    QCOMPARE(window.y(), visible.top() + 50);

    // Taller than the screen allows: animated up until the panel's top is 8 below the visible top.
    handle->keepOnScreen(visible.height() + 100);
    QVERIFY(handle->isMoving());
    QCOMPARE(window.x(), visible.left());
    QTRY_VERIFY(!handle->isMoving());
    QCOMPARE(window.y(), visible.top() + 8 - 36);
    QCOMPARE(handle->origin(), window.position());
}

void MainWindowTest::tapOrDrag_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<bool>("tap");
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<int>("drags");
    QTest::newRow("press and release") << Steps {} << true << QPoint() << 0;
    QTest::newRow("4 points: a tap") << Steps {{4, 0}} << true << QPoint() << 0;
    QTest::newRow("4 points and back: a tap") << Steps {{0, 4}, {2, 1}, {0, 0}} << true << QPoint() << 0;
    QTest::newRow("5 points: a drag by the full distance") << Steps {{5, 0}} << false << QPoint(5, 0) << 1;
    QTest::newRow("3 and 3 points: beyond 4 on the diagonal") << Steps {{3, 3}} << false << QPoint(3, 3) << 1;
    QTest::newRow("small steps after the threshold")
        << Steps {{0, -5}, {0, -6}, {1, -6}} << false << QPoint(1, -6) << 3;
    QTest::newRow("back to the start: still a drag") << Steps {{8, 0}, {0, 0}} << false << QPoint() << 2;
}

void MainWindowTest::tapOrDrag()
{
    QFETCH(Steps, steps);
    QFETCH(bool, tap);
    QFETCH(QPoint, moved);
    QFETCH(int, drags);
    ControllerFixture f;
    ShownWindow shown(f);
    QVERIFY(shown.ready());
    QSignalSpy taps(shown.area, &DragTapArea::tap);
    QSignalSpy dragged(shown.area, &DragTapArea::drag);
    const QPoint origin = shown.window.position();
    const QPoint pressedAt = origin + QPoint(214, 166);

    QTest::mousePress(&shown.window, Qt::LeftButton, {}, shown.local(pressedAt));
    for (const QPoint& step : steps) {
        QTest::mouseMove(&shown.window, shown.local(pressedAt + step));
        QTRY_COMPARE(shown.window.position() - origin, dragged.isEmpty() ? QPoint() : step);
    }
    QTest::mouseRelease(&shown.window, Qt::LeftButton, {},
        shown.local(pressedAt + (steps.isEmpty() ? QPoint() : steps.last())));
    QCOMPARE(taps.count(), tap ? 1 : 0);
    QCOMPARE(dragged.count(), drags);
    QCOMPARE(shown.window.position() - origin, moved);
}

void MainWindowTest::hover_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre") << QPoint(214, 166) << true;
    QTest::newRow("on the edge") << QPoint(214 + 136, 166) << true;
    QTest::newRow("just outside, still over the item") << QPoint(214 + 137, 166) << false;
    QTest::newRow("corner of the item") << QPoint(5, 5) << false;
}

void MainWindowTest::hover()
{
    QFETCH(QPoint, at);
    QFETCH(bool, inside);
    ControllerFixture f;
    ShownWindow shown(f);
    QVERIFY(shown.ready());
    QSignalSpy hovers(shown.area, &DragTapArea::hover);
    // From inside the circle to the point: inside reports the point, outside reports none.
    QTest::mouseMove(&shown.window, QPoint(214, 100));
    QTRY_VERIFY(!hovers.isEmpty());
    QCOMPARE(hovers.last().first().toPointF(), QPointF(214, 100));
    QTest::mouseMove(&shown.window, at);
    QTRY_VERIFY(hovers.last().first().isValid() == inside);
    if (inside)
        QCOMPARE(hovers.last().first().toPointF(), QPointF(at));
}

void MainWindowTest::clicksOutsideReachWhatLiesBeneath_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("tapped");
    QTest::newRow("inside the circle") << QPoint(214, 166) << true << true;
    QTest::newRow("outside the circle") << QPoint(20, 600) << true << false;
    QTest::newRow("inside, but disabled") << QPoint(214, 166) << false << false;
}

void MainWindowTest::clicksOutsideReachWhatLiesBeneath()
{
    QFETCH(QPoint, at);
    QFETCH(bool, enabled);
    QFETCH(bool, tapped);
    ControllerFixture f;
    OrbWindow window(f.controller(), f.platform);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Kavenluft
        Item {
            width: 428; height: 706
            property int beneath: 0
            property int taps: 0
            MouseArea { anchors.fill: parent; onClicked: beneath++ }
            DragTapArea {
                objectName: "area"
                anchors.fill: parent
                circle: ({center: Qt.point(214, 166), radius: 136})
                onTap: taps++
            }
        })",
        QUrl());
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(scene, qPrintable(component.errorString()));
    scene->setParentItem(window.contentItem());
    auto* area = scene->findChild<DragTapArea*>(QStringLiteral("area"));
    QCOMPARE(area->circle(), std::optional(orb));
    area->setProperty("isEnabled", enabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    QCOMPARE(scene->property("taps").toInt(), tapped ? 1 : 0);
    QCOMPARE(scene->property("beneath").toInt(), tapped ? 0 : 1);
}

void MainWindowTest::hitRegionIsTheUnionOfEnabledAreas()
{
    ControllerFixture f;
    ShownWindow shown(f);
    QRegion region = shown.window.hitRegion();
    QVERIFY(region.contains(QPoint(214, 166)));
    QVERIFY(region.contains(QPoint(214, 166 + 130)));
    QVERIFY(!region.contains(QPoint(214, 166 + 140)));
    QVERIFY(!region.contains(QPoint(5, 5)));
    // At scale 2 the shape is in device pixels.
    QVERIFY(shown.window.hitRegion(2).contains(QPoint(428, 332 + 260)));

    // A header without a circle adds its whole rectangle; the liquid adds its outline.
    auto* header = new DragTapArea(shown.window.contentItem());
    header->setPosition(QPointF(44, 36));
    header->setSize(QSizeF(340, 104));
    QPainterPath outline;
    outline.addRect(44, 36, 340, 500);
    shown.window.windowHandle()->setHitArea(this, outline);
    QVERIFY(shown.window.hitRegion().contains(QPoint(50, 40)));
    QVERIFY(shown.window.hitRegion().contains(QPoint(50, 500)));
    shown.window.windowHandle()->setHitArea(this, QPainterPath());
    QVERIFY(!shown.window.hitRegion().contains(QPoint(50, 500)));
    QVERIFY(shown.window.hitRegion().contains(QPoint(50, 40)));

    shown.area->setEnabled(false);
    header->setVisible(false);
    QVERIFY(shown.window.hitRegion().isEmpty());
    shown.area->setEnabled(true);
    QVERIFY(!shown.window.hitRegion().isEmpty());
    delete shown.area;
    QVERIFY(shown.window.hitRegion().isEmpty());
}

void MainWindowTest::accessibleButton()
{
    ControllerFixture f;
    ShownWindow shown(f);
    shown.area->setAccessibilityLabel(QStringLiteral("Einstellungen öffnen"));
    QSignalSpy taps(shown.area, &DragTapArea::tap);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(shown.area);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Einstellungen öffnen"));
    QVERIFY(button->actionInterface());
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(taps.count(), 1);

    shown.area->setEnabled(false);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(taps.count(), 1);
}

void MainWindowTest::closeAndShortcuts()
{
    ControllerFixture f;
    ShownWindow shown(f);
    QVERIFY(shown.ready());
    QSignalSpy quits(&shown.window, &OrbWindow::quitRequested);
    QTest::keyClick(&shown.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quits.count(), 1);
    QVERIFY(shown.window.isVisible());

    QTest::keyClick(&shown.window, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!shown.window.isVisible());
    shown.window.present();
    QVERIFY(shown.ready());
    // Closing hides it.
    shown.window.close();
    QVERIFY(!shown.window.isVisible());
    // Hidden, not gone: the same window and its items come back.
    shown.window.present();
    QVERIFY(shown.ready());
    QCOMPARE(shown.area->window(), &shown.window);
}

void MainWindowTest::viewGetsControllerAndHandle()
{
    ControllerFixture f;
    OrbWindow window(f.controller(), f.platform);
    QQuickItem* view = window.rootItem();
    QVERIFY(view);
    QCOMPARE(view->parentItem(), window.contentItem());
    QCOMPARE(view->property("controller").value<QObject*>(), &f.controller());
    QCOMPARE(view->property("windowHandle").value<QObject*>(), window.windowHandle());
    // The process panel lists the platform's running applications.
    QCOMPARE(view->property("applications").value<QObject*>(), &f.platform.applications);
    // The panel is made as the orb unfolds.
    view->property("orb").value<Orb*>()->open();
    auto* detail = view->findChild<QQuickItem*>(QStringLiteral("detail"));
    QVERIFY(detail);
    QCOMPARE(detail->property("applications").value<QObject*>(), &f.platform.applications);
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
