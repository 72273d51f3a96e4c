#include "ControllerFixture.h"
#include "MainWindow.h"
#include "Views/MenuBar.h"
#include "VirtualDisplay.h"
#include "XClient.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

namespace {

// A second client of the test's X server: it reads what the app set and plays the desktop.
struct Desktop : XClient {
    // A new tray announces itself to every client on the root window.
    void announceTray(xcb_window_t tray)
    {
        sendMessage(root, root, "MANAGER", {XCB_CURRENT_TIME, atom("_NET_SYSTEM_TRAY_S0"), tray},
            XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
};

// The orb window, shown with one circular hit area of the test's own.
struct CircleWindow {
    CircleWindow()
        : window(f.controller(), f.platform)
        , orb(new DragTapArea(window.contentItem()))
    {
        // Only the test's own area: the orb view's are hidden with it.
        window.rootItem()->setVisible(false);
        orb->setSize(QSizeF(428, 706));
        orb->setCircle(DragTapArea::Circle {QPointF(214, 166), 136});
        window.show();
    }

    ControllerFixture f;
    OrbWindow window;
    DragTapArea* orb;
};

} // namespace

// On a real X server: the orb window's input shape follows its hit areas, its drawn shape does
// too where no compositing manager runs, and an X11 tray that appears later is noticed.
class X11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void inputShapeIsTheHitArea_data();
    void inputShapeIsTheHitArea();
    void compositingManagerComingAndGoing();
    void trayAppearingLaterIsNoticed();
};

void X11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void X11Test::inputShapeIsTheHitArea_data()
{
    QTest::addColumn<bool>("compositing");
    QTest::newRow("with a compositing manager: input only") << true;
    QTest::newRow("without one: the drawn shape too") << false;
}

void X11Test::inputShapeIsTheHitArea()
{
    QFETCH(bool, compositing);
    Desktop desktop;
    const xcb_window_t manager = compositing ? desktop.own("_NET_WM_CM_S0") : XCB_NONE;
    CircleWindow shown;
    OrbWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = static_cast<xcb_window_t>(window.winId());

    QTRY_VERIFY(desktop.shape(id, XCB_SHAPE_SK_INPUT).contains(QPoint(214, 166)));
    const QRegion input = desktop.shape(id, XCB_SHAPE_SK_INPUT);
    QVERIFY(input.contains(QPoint(214, 166 - 134)));
    QVERIFY(!input.contains(QPoint(214, 166 - 140)));
    QVERIFY(!input.contains(QPoint(10, 690)));
    const QRegion drawn = desktop.shape(id, XCB_SHAPE_SK_BOUNDING);
    QCOMPARE(drawn.contains(QPoint(10, 690)), compositing);
    QVERIFY(drawn.contains(QPoint(214, 166)));

    // Disabled, the area takes nothing; hiding and showing keep the shape.
    shown.orb->setEnabled(false);
    QTRY_VERIFY(desktop.shape(id, XCB_SHAPE_SK_INPUT).isEmpty());
    shown.orb->setEnabled(true);
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(desktop.shape(id, XCB_SHAPE_SK_INPUT).contains(QPoint(214, 166)));
    if (manager != XCB_NONE)
        xcb_destroy_window(desktop.connection, manager);
}

void X11Test::compositingManagerComingAndGoing()
{
    Desktop desktop;
    CircleWindow shown;
    OrbWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto id = static_cast<xcb_window_t>(window.winId());
    QTRY_VERIFY(!desktop.shape(id, XCB_SHAPE_SK_BOUNDING).contains(QPoint(10, 690)));

    // A compositing manager starts after the app: the soft edges may show again.
    const xcb_window_t manager = desktop.own("_NET_WM_CM_S0");
    QTRY_VERIFY(desktop.shape(id, XCB_SHAPE_SK_BOUNDING).contains(QPoint(10, 690)));
    QVERIFY(!desktop.shape(id, XCB_SHAPE_SK_INPUT).contains(QPoint(10, 690)));
    // It ends: clear pixels would show black, so the drawn shape follows the hit area again.
    xcb_destroy_window(desktop.connection, manager);
    xcb_flush(desktop.connection);
    QTRY_VERIFY(!desktop.shape(id, XCB_SHAPE_SK_BOUNDING).contains(QPoint(10, 690)));
}

void X11Test::trayAppearingLaterIsNoticed()
{
    Desktop desktop;
    TrayHost host(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead")));
    QVERIFY(!host.isAvailable());
    QSignalSpy available(&host, &TrayHost::available);
    desktop.announceTray(desktop.own("_NET_SYSTEM_TRAY_S0"));
    QTRY_COMPARE(available.count(), 1);
    QVERIFY(host.isAvailable());

    // Once a tray is there, a new host sees it at once.
    TrayHost later(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead")));
    QVERIFY(later.isAvailable());
}

int main(int argc, char** argv)
{
    VirtualDisplay display;
    if (!display.start())
        return 1;
    qputenv("DISPLAY", display.name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    X11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11shape.moc"
