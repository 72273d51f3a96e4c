/*
 * Checks how ReduceMotion boils two desktop settings, a GNOME Boolean and a KDE factor, down to
 * one on or off answer, and when it announces a change. Apart from noBus, the cases share the
 * client connection that initTestCase opens, and Qt Test runs that slot before them. A portal runs
 * in its ServiceThread and is worked only through services.run, while the object under test stays
 * on the main thread. The QTRY macros keep the event loop turning meanwhile, without which no
 * reply or signal would be delivered.
 */
#include "FakeSettingsPortal.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "platform/ReduceMotion.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

namespace {

// Namespace and key go in pairs: gnome with animations, kde with factor.
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString animations = QStringLiteral("enable-animations");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString factor = QStringLiteral("AnimationDurationFactor");

// Hears the portal's change signals on the client's connection. Replies and signals reach the
// main thread in the order they arrived, so once it has heard a signal sent after some answers,
// those answers have been handled too.
class Probe : public QObject {
    Q_OBJECT
public:
    explicit Probe(QDBusConnection bus)
    {
        // The slot takes no arguments, which QtDBus allows for a signal that carries some. So a
        // change of whatever key counts, including one made up by a test.
        bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
            SLOT(heard()));
    }
    int heardCount = 0;

public slots:
    void heard() { ++heardCount; }
};

} // namespace

class ReduceMotionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstReading_data();
    void firstReading();
    void followsChanges();
    void portalStartedLater();
    void changeDuringFirstReading();
    void noBus();

private:
    std::optional<PrivateBus> bus;
    // Replaced in initTestCase; QDBusConnection has no default constructor, so it needs some name
    // until then.
    QDBusConnection client {QString()};
};

void ReduceMotionTest::initTestCase()
{
    bus.emplace();
    QVERIFY(bus->start());
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

// An invalid QVariant: the desktop does not have the key.
void ReduceMotionTest::firstReading_data()
{
    QTest::addColumn<QVariant>("gnomeAnimations");
    QTest::addColumn<QVariant>("kdeFactor");
    QTest::addColumn<bool>("reduced");

    QTest::newRow("nothing said") << QVariant() << QVariant() << false;
    QTest::newRow("GNOME animations off") << QVariant(false) << QVariant() << true;
    QTest::newRow("GNOME animations on") << QVariant(true) << QVariant() << false;
    QTest::newRow("KDE instant") << QVariant() << QVariant(0.0) << true;
    QTest::newRow("KDE normal speed") << QVariant() << QVariant(1.0) << false;
    QTest::newRow("KDE slowed down") << QVariant() << QVariant(2.5) << false;
    QTest::newRow("either one suffices") << QVariant(true) << QVariant(0.0) << true;
    // QVariant would convert the text "false" to false, and "0" in the next row to 0.0. Both rows
    // would then come out as reduced if the type were not looked at before the value.
    QTest::newRow("a text is no Boolean") << QVariant(QStringLiteral("false")) << QVariant() << false;
    QTest::newRow("a text is no factor") << QVariant() << QVariant(QStringLiteral("0")) << false;
}

void ReduceMotionTest::firstReading()
{
    QFETCH(QVariant, gnomeAnimations);
    QFETCH(QVariant, kdeFactor);
    QFETCH(bool, reduced);

    ServiceThread services(*bus);
    FakeSettingsPortal* portal = services.add<FakeSettingsPortal>();
    QVERIFY(portal);
    services.run([&] {
        if (gnomeAnimations.isValid())
            portal->preset(gnome, animations, gnomeAnimations);
        if (kdeFactor.isValid())
            portal->preset(kde, factor, kdeFactor);
        portal->holdAnswers(true);
    });

    ReduceMotion motion(client);
    QSignalSpy changed(&motion, &ReduceMotion::changed);
    Probe probe(client);
    // Two held answers mean that both settings have been asked for and neither value is known yet.
    QTRY_COMPARE(services.run([&] { return portal->heldAnswers(); }), 2);
    // Rows that expect false give no changed signal to wait for. The extra signal, sent after the
    // answers, marks the point from which a count of 0 means something.
    services.run([&] {
        portal->releaseAnswers();
        portal->change(QStringLiteral("org.example.probe"), QStringLiteral("done"), true);
    });

    QTRY_COMPARE(probe.heardCount, 1);
    QCOMPARE(motion.isOn(), reduced);
    // Off is the starting state, so confirming it is no change: "KDE normal speed" gives 0
    // signals, "KDE instant" gives 1.
    QCOMPARE(changed.count(), reduced ? 1 : 0);
}

void ReduceMotionTest::followsChanges()
{
    ServiceThread services(*bus);
    FakeSettingsPortal* portal = services.add<FakeSettingsPortal>();
    QVERIFY(portal);
    ReduceMotion motion(client);
    QSignalSpy changed(&motion, &ReduceMotion::changed);

    services.run([&] { portal->change(gnome, animations, false); });
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(motion.isOn());

    // Still on through KDE's setting: no news until the last reason goes.
    services.run([&] { portal->change(kde, factor, 0.0); });
    services.run([&] { portal->change(gnome, animations, true); });
    // A key that has no say, in a namespace that does: the count must stay at 1.
    services.run([&] {
        portal->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("clock-format"),
            QStringLiteral("24h"));
    });
    services.run([&] { portal->change(kde, factor, 1.0); });
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!motion.isOn());
}

void ReduceMotionTest::portalStartedLater()
{
    ReduceMotion motion(client);
    QSignalSpy changed(&motion, &ReduceMotion::changed);
    QVERIFY(!motion.isOn());

    // The value is there when the service appears and the test calls no change(), so the arrival
    // of the service itself has to lead to a new reading.
    ServiceThread services(*bus);
    QVERIFY(
        services.add<FakeSettingsPortal>(QList<FakeSettingsPortal::Setting> {{gnome, animations, false}}));
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(motion.isOn());
}

// A reading answered after a change arrived must not put the old value back.
void ReduceMotionTest::changeDuringFirstReading()
{
    ServiceThread services(*bus);
    FakeSettingsPortal* portal = services.add<FakeSettingsPortal>();
    QVERIFY(portal);
    services.run([&] {
        portal->preset(gnome, animations, false);
        portal->preset(kde, factor, 1.0);
        portal->holdAnswers(true);
    });
    ReduceMotion motion(client);
    QSignalSpy changed(&motion, &ReduceMotion::changed);
    QTRY_COMPARE(services.run([&] { return portal->heldAnswers(); }), 2);

    services.run([&] { portal->change(gnome, animations, true); });
    services.run([&] { portal->releaseAnswers(); });
    // Going on and off again makes the outcome visible. With the newer GNOME value kept, 0.0 gives
    // signal 1 and 1.0 gives signal 2. Had the late answer restored false, GNOME's reason would
    // remain and the count would stop at 1.
    services.run([&] { portal->change(kde, factor, 0.0); });
    services.run([&] { portal->change(kde, factor, 1.0); });

    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!motion.isOn());
}

void ReduceMotionTest::noBus()
{
    // Nothing listens at this address, so the connection comes back unconnected. Construction must
    // cope with that and leave the answer off.
    const QDBusConnection dead
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"));
    ReduceMotion motion(dead);
    QVERIFY(!motion.isOn());
}

QTEST_GUILESS_MAIN(ReduceMotionTest)
#include "tst_reducemotion.moc"
