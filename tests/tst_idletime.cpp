/*
 * Checks which source IdleTime believes and how it turns reported milliseconds into seconds. A
 * private bus, started once in initTestCase, carries the client connection that IdleTime is asked
 * through. Tests that need desktop services put fakes on that bus through a ServiceThread of their
 * own, so one test's services do not answer in the next.
 */
#include "FakeIdleMonitor.h"
#include "FakeScreenSaver.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "SilentService.h"
#include "platform/IdleTime.h"

#include <QtTest>

#include <optional>

namespace {

// Answers false when the service could not be added, so callers wrap the call in QVERIFY.
bool kdeReports(ServiceThread& services, uint idleMilliseconds)
{
    FakeScreenSaver* screenSaver = services.add<FakeScreenSaver>();
    if (screenSaver)
        services.run([&] { screenSaver->setIdleMilliseconds(idleMilliseconds); });
    return screenSaver;
}

} // namespace

// Without a GUI application there is no X11 display, so the desktop's services answer.
class IdleTimeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fromDesktop_data();
    void fromDesktop();
    void hungMonitorFallsBack();
    void noBus();

private:
    std::optional<PrivateBus> bus;
    // QDBusConnection has no default constructor; initTestCase replaces this value before a test
    // uses it.
    QDBusConnection client {QString()};
};

void IdleTimeTest::initTestCase()
{
    bus.emplace();
    QVERIFY(bus->start());
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

void IdleTimeTest::fromDesktop_data()
{
    QTest::addColumn<std::optional<qulonglong>>("mutterMilliseconds");
    QTest::addColumn<std::optional<uint>>("kdeMilliseconds");
    QTest::addColumn<double>("expected");

    QTest::newRow("GNOME") << std::optional<qulonglong>(90'500) << std::optional<uint>() << 90.5;
    QTest::newRow("KDE") << std::optional<qulonglong>() << std::optional<uint>(1'500) << 1.5;
    QTest::newRow("GNOME first") << std::optional<qulonglong>(4'000) << std::optional<uint>(7'000) << 4.0;
    // Zero is an answer, not a missing one: KDE's 7 seconds must not win over it.
    QTest::newRow("just active") << std::optional<qulonglong>(0) << std::optional<uint>(7'000) << 0.0;
    // 5'000'000'000 exceeds 4'294'967'295, the largest 32-bit value, so narrowing on the way would
    // change the result.
    QTest::newRow("beyond 32 bits of milliseconds")
        << std::optional<qulonglong>(5'000'000'000) << std::optional<uint>() << 5'000'000.0;
    QTest::newRow("nobody knows") << std::optional<qulonglong>() << std::optional<uint>() << 0.0;
}

void IdleTimeTest::fromDesktop()
{
    QFETCH(std::optional<qulonglong>, mutterMilliseconds);
    QFETCH(std::optional<uint>, kdeMilliseconds);
    QFETCH(double, expected);

    ServiceThread services(*bus);
    if (mutterMilliseconds)
        QVERIFY(services.add<FakeIdleMonitor>(*mutterMilliseconds));
    if (kdeMilliseconds)
        QVERIFY(kdeReports(services, *kdeMilliseconds));

    QCOMPARE(IdleTime(client).seconds(), expected);
}

void IdleTimeTest::hungMonitorFallsBack()
{
    ServiceThread services(*bus);
    QVERIFY(services.add<SilentService>(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core")));
    // The 2.25 expected below can only come from these 2'250 ms, so it proves the fallback.
    QVERIFY(kdeReports(services, 2'250));

    QCOMPARE(IdleTime(client).seconds(), 2.25);
}

void IdleTimeTest::noBus()
{
    const QDBusConnection dead
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
    QCOMPARE(IdleTime(dead).seconds(), 0.0);
}

QTEST_GUILESS_MAIN(IdleTimeTest)
#include "tst_idletime.moc"
