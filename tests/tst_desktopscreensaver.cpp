#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "platform/DesktopScreenSaver.h"

#include <QtTest>

#include <optional>

namespace {

enum class Desktop { freedesktop, gnome };

FakeScreenSaver* serve(ServiceThread& services, Desktop desktop, bool active)
{
    FakeScreenSaver* screenSaver
        = desktop == Desktop::gnome ? services.add<FakeGnomeScreenSaver>() : services.add<FakeScreenSaver>();
    if (screenSaver)
        services.run([&] { screenSaver->setIsActive(active); });
    return screenSaver;
}

} // namespace

Q_DECLARE_METATYPE(Desktop)

class DesktopScreenSaverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void isRunning_data();
    void isRunning();
    void startAsksTheDesktop_data();
    void startAsksTheDesktop();
    void withoutScreenSaver();

private:
    std::optional<PrivateBus> bus;
    QDBusConnection client {QString()};
};

void DesktopScreenSaverTest::initTestCase()
{
    bus.emplace();
    QVERIFY(bus->start());
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

void DesktopScreenSaverTest::isRunning_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<bool>("active");

    QTest::newRow("freedesktop, running") << Desktop::freedesktop << true;
    QTest::newRow("freedesktop, not running") << Desktop::freedesktop << false;
    QTest::newRow("GNOME, running") << Desktop::gnome << true;
    QTest::newRow("GNOME, not running") << Desktop::gnome << false;
}

void DesktopScreenSaverTest::isRunning()
{
    QFETCH(Desktop, desktop);
    QFETCH(bool, active);

    ServiceThread services(*bus);
    QVERIFY(serve(services, desktop, active));

    QCOMPARE(DesktopScreenSaver(client).isRunning(), active);
}

void DesktopScreenSaverTest::startAsksTheDesktop_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::newRow("freedesktop") << Desktop::freedesktop;
    QTest::newRow("GNOME") << Desktop::gnome;
}

void DesktopScreenSaverTest::startAsksTheDesktop()
{
    QFETCH(Desktop, desktop);

    ServiceThread services(*bus);
    FakeScreenSaver* screenSaver = serve(services, desktop, false);
    QVERIFY(screenSaver);

    DesktopScreenSaver(client).start();

    QTRY_COMPARE(services.run([&] { return screenSaver->setActiveCalls(); }), QList<bool> {true});
    QVERIFY(DesktopScreenSaver(client).isRunning());
}

void DesktopScreenSaverTest::withoutScreenSaver()
{
    const QDBusConnection dead
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
    for (const QDBusConnection& sessionBus : {client, dead}) {
        DesktopScreenSaver screenSaver(sessionBus);
        QVERIFY(!screenSaver.isRunning());
        screenSaver.start();
    }
    // Whatever answers the start arrives through the event loop, and must pass quietly.
    QTest::qWait(100);
}

QTEST_GUILESS_MAIN(DesktopScreenSaverTest)
#include "tst_desktopscreensaver.moc"
