#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "platform/DesktopScreenSaver.h"

#include <QtTest>

#include <optional>

namespace {

enum class Desktop { freedesktop, gnome };

struct Desktops {
    FakeScreenSaver* freedesktop = nullptr;
    FakeGnomeScreenSaver* gnome = nullptr;
};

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
    Desktops serve(ServiceThread& services, Desktop desktop, bool active);

    std::optional<PrivateBus> bus;
    QDBusConnection client{QString()};
};

void DesktopScreenSaverTest::initTestCase()
{
    bus.emplace();
    QVERIFY2(!bus->address().isEmpty(), qPrintable(bus->error()));
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

Desktops DesktopScreenSaverTest::serve(ServiceThread& services, Desktop desktop, bool active)
{
    Desktops served;
    if (desktop == Desktop::freedesktop)
        served.freedesktop = services.add<FakeScreenSaver>(active);
    if (desktop == Desktop::gnome)
        served.gnome = services.add<FakeGnomeScreenSaver>(active);
    return served;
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
    serve(services, desktop, active);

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
    const Desktops served = serve(services, desktop, false);
    ScreenSaverRecorder* screenSaver =
        served.gnome ? static_cast<ScreenSaverRecorder*>(served.gnome) : served.freedesktop;
    QVERIFY(screenSaver);

    DesktopScreenSaver(client).start();

    QTRY_COMPARE(screenSaver->setActiveCalls(), QList<bool>{true});
    QVERIFY(DesktopScreenSaver(client).isRunning());
}

void DesktopScreenSaverTest::withoutScreenSaver()
{
    const QDBusConnection dead = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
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
