/*
 * Tests DesktopScreenSaver against fake screen savers on a private D-Bus. initTestCase() starts
 * the one bus and client connection that the tests share, and a test that needs a desktop puts a
 * fake on that bus for its own duration. The tests then compare the client's answers and callbacks
 * with the state and calls of the fake.
 */
#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "platform/DesktopScreenSaver.h"

#include <QtTest>

#include <optional>

namespace {

enum class Desktop { freedesktop, gnome };

// Returns null when the service could not be added, so callers check the result before they use
// it. The fake is touched only through services.run(), here and in later reads.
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
    // Declared before the client, so the connection is destroyed first and the bus last.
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

    // The outer optional tells whether the callback ran, the inner one carries the failure. Empty
    // outside means no answer yet, empty inside means success.
    std::optional<std::optional<QString>> outcome;
    // The DesktopScreenSaver is a temporary that is gone after this statement, and its callback
    // may still be awaited below.
    DesktopScreenSaver(client).start([&](std::optional<QString> failure) { outcome = failure; });

    QTRY_COMPARE(services.run([&] { return screenSaver->setActiveCalls(); }), QList<bool> {true});
    QVERIFY(DesktopScreenSaver(client).isRunning());
    QTRY_VERIFY(outcome);
    QCOMPARE(*outcome, std::nullopt);
}

void DesktopScreenSaverTest::withoutScreenSaver()
{
    const QDBusConnection dead
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
    // The client's bus works but has no fake on it, because each ServiceThread ended with its
    // test. The dead connection has no bus at all.
    const std::pair<QDBusConnection, QString> cases[] {
        {client, QStringLiteral("die Arbeitsumgebung hat keinen Bildschirmschoner")},
        {dead, QStringLiteral("kein Sitzungsbus")},
    };
    for (const auto& [sessionBus, reason] : cases) {
        DesktopScreenSaver screenSaver(sessionBus);
        QVERIFY(!screenSaver.isRunning());
        // Not started is said, through the event loop, and only once.
        QStringList failures;
        screenSaver.start([&](std::optional<QString> failure) { failures << failure.value_or(QString()); });
        QVERIFY(failures.isEmpty());
        QTRY_COMPARE(failures, QStringList {reason});
        // Keeps the event loop running for another 100 ms, so that a second report would be
        // counted.
        QTest::qWait(100);
        QCOMPARE(failures.size(), 1);
    }
}

QTEST_GUILESS_MAIN(DesktopScreenSaverTest)
#include "tst_desktopscreensaver.moc"
