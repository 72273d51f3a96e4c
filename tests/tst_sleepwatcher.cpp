/*
 * Checks that SleepWatcher emits willSleep when logind announces sleep, and not when it announces
 * waking up. A fake logind in a ServiceThread makes the announcements on a private bus, so the
 * machine's own logind plays no part. The bus and the client connection are set up once and shared
 * by the tests.
 */
#include "FakeLogind.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "platform/SleepWatcher.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

class SleepWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyTheWayIntoSleep();
    void logindStartedLater();
    void noBus();

private:
    std::optional<PrivateBus> bus;
    QDBusConnection client {QString()};
};

void SleepWatcherTest::initTestCase()
{
    bus.emplace();
    QVERIFY(bus->start());
    // The bus has to be running before this; the watchers of the first two tests listen on this
    // connection.
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

// Signals from one sender arrive in order: once the last `true` has been seen, every `false`
// before it has been handled too.
void SleepWatcherTest::onlyTheWayIntoSleep()
{
    ServiceThread services(*bus);
    FakeLogind* logind = services.add<FakeLogind>();
    QVERIFY(logind);
    SleepWatcher watcher(client);
    QSignalSpy willSleep(&watcher, &SleepWatcher::willSleep);

    services.run([&] { logind->announceSleep(false); });
    services.run([&] { logind->announceSleep(true); });
    QTRY_COMPARE(willSleep.count(), 1);

    // Five announcements in all, two of them true, so the count must end at 2.
    services.run([&] { logind->announceSleep(false); });
    services.run([&] { logind->announceSleep(false); });
    services.run([&] { logind->announceSleep(true); });
    QTRY_COMPARE(willSleep.count(), 2);
}

void SleepWatcherTest::logindStartedLater()
{
    // Created while nobody offers the service yet: the subscription must work for a logind that
    // joins the bus afterwards.
    SleepWatcher watcher(client);
    QSignalSpy willSleep(&watcher, &SleepWatcher::willSleep);

    ServiceThread services(*bus);
    FakeLogind* logind = services.add<FakeLogind>();
    QVERIFY(logind);
    services.run([&] { logind->announceSleep(true); });

    QTRY_COMPARE(willSleep.count(), 1);
}

void SleepWatcherTest::noBus()
{
    const QDBusConnection dead
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
    // The connection never comes about; creating a watcher on it must still work.
    SleepWatcher watcher(dead);
    QSignalSpy willSleep(&watcher, &SleepWatcher::willSleep);
    QVERIFY(willSleep.isValid());
}

QTEST_GUILESS_MAIN(SleepWatcherTest)
#include "tst_sleepwatcher.moc"
