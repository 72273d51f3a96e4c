/*
 * Checks LidState's two answers: whether logind is set to ignore a closed lid, and whether the
 * machine has a lid at all. Fake, silent or absent services on one shared private bus stand for
 * logind and UPower, and a temporary directory stands for /proc and /sys. Where a value is unknown
 * or no lid is found, the tests also expect a line in the debug log, so they depend on its
 * wording. Services and kernel files have to be in place before LidState is asked.
 */
#include "FakeLogind.h"
#include "FakeUPower.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "SilentService.h"
#include "platform/LidState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString upowerName = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");

// The ways in which sleepDisabledUnknown keeps logind from answering: missing adds no service,
// hung puts a SilentService under logind's name, and deadBus replaces the connection itself.
enum class Logind { missing, hung, deadBus };

// Shows the platform's debug log, which says why a value is unknown, while it lives.
struct PlatformDebugLog {
    // Filter rules hold for the whole process, so the destructor resets them for later tests. A
    // copy would reset them too early, hence no copying.
    PlatformDebugLog() { QLoggingCategory::setFilterRules(QStringLiteral("kavenluft.platform.debug=true")); }
    ~PlatformDebugLog() { QLoggingCategory::setFilterRules(QString()); }
    PlatformDebugLog(const PlatformDebugLog&) = delete;
    PlatformDebugLog& operator=(const PlatformDebugLog&) = delete;
};

// A /proc and /sys tree of the files the lid detection reads.
class KernelTree {
public:
    QString proc() const { return root.filePath(QStringLiteral("proc")); }
    QString sys() const { return root.filePath(QStringLiteral("sys")); }

    // The path is relative to the temporary root, and missing parent folders are created. A failed
    // QVERIFY leaves only this function: the test counts as failed, but its body runs on.
    void write(const QString& path, const QByteArray& content)
    {
        const QString full = root.filePath(path);
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private:
    // Deletes the folder with the tree, so a KernelTree has to outlive the LidState that reads
    // from it.
    QTemporaryDir root;
};

} // namespace

// Lets the enum travel through QTest::addColumn and QFETCH, which store values as meta types.
Q_DECLARE_METATYPE(Logind)

class LidStateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sleepDisabled_data();
    void sleepDisabled();
    void sleepDisabledUnknown_data();
    void sleepDisabledUnknown();

    void lidFromUPower_data();
    void lidFromUPower();
    void lidFromKernel_data();
    void lidFromKernel();
    void hungUPowerFallsBackToKernel();

private:
    std::optional<PrivateBus> bus;
    QDBusConnection client {QString()};
};

void LidStateTest::initTestCase()
{
    bus.emplace();
    QVERIFY(bus->start());
    client = bus->connect(QStringLiteral("client"));
    QVERIFY(client.isConnected());
}

void LidStateTest::sleepDisabled_data()
{
    QTest::addColumn<QString>("battery");
    QTest::addColumn<QString>("externalPower");
    QTest::addColumn<QString>("docked");
    QTest::addColumn<bool>("expected");

    // Sleep counts as disabled only when all three settings are "ignore". Each of the other rows
    // breaks that in at least one place, and an unset value breaks it as well.
    const QString ignore = QStringLiteral("ignore");
    const QString suspend = QStringLiteral("suspend");
    QTest::newRow("all ignore") << ignore << ignore << ignore << true;
    QTest::newRow("logind's defaults") << suspend << suspend << ignore << false;
    QTest::newRow("battery suspends") << suspend << ignore << ignore << false;
    QTest::newRow("external power suspends") << ignore << suspend << ignore << false;
    QTest::newRow("docked locks") << ignore << ignore << QStringLiteral("lock") << false;
    QTest::newRow("external power unset") << ignore << QString() << ignore << false;
}

void LidStateTest::sleepDisabled()
{
    QFETCH(QString, battery);
    QFETCH(QString, externalPower);
    QFETCH(QString, docked);
    QFETCH(bool, expected);

    ServiceThread services(*bus);
    FakeLogind* logind = services.add<FakeLogind>();
    QVERIFY(logind);
    services.run([&] { logind->setLidSwitch({battery, externalPower, docked}); });

    QCOMPARE(LidState(client).sleepDisabled(), std::optional<bool>(expected));
}

void LidStateTest::sleepDisabledUnknown_data()
{
    QTest::addColumn<Logind>("logind");
    QTest::addColumn<QString>("why");
    QTest::newRow("no logind on the bus")
        << Logind::missing << "failed: org.freedesktop.DBus.Error.NameHasNoOwner";
    QTest::newRow("logind never answers") << Logind::hung << "failed: org.freedesktop.DBus.Error.NoReply";
    QTest::newRow("no bus") << Logind::deadBus << "not sent: no bus connection";
}

// The debug log says why the value is unknown.
void LidStateTest::sleepDisabledUnknown()
{
    QFETCH(Logind, logind);
    QFETCH(QString, why);
    const PlatformDebugLog debugLog;

    ServiceThread services(*bus);
    if (logind == Logind::hung)
        QVERIFY(services.add<SilentService>(logindName, logindPath));
    const QDBusConnection systemBus = logind == Logind::deadBus
        ? QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dead"))
        : client;

    // An expected message that never arrives fails the test, so this is a check of the log and not
    // just a filter. It has to be registered before the call that logs. The fixed text is escaped
    // because its dots and parentheses would otherwise be pattern syntax.
    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(QRegularExpression::escape(QStringLiteral(
                               "org.freedesktop.login1 /org/freedesktop/login1 "
                               "org.freedesktop.DBus.Properties.GetAll(org.freedesktop.login1.Manager) "))
            + QRegularExpression::escape(why)));
    // Unknown is nullopt, which is distinct from false, the answer for a logind that does suspend.
    QCOMPARE(LidState(systemBus).sleepDisabled(), std::nullopt);
}

void LidStateTest::lidFromUPower_data()
{
    QTest::addColumn<bool>("lidIsPresent");
    QTest::newRow("lid") << true;
    QTest::newRow("no lid") << false;
}

// UPower decides when it runs, even against what the kernel tree shows.
void LidStateTest::lidFromUPower()
{
    QFETCH(bool, lidIsPresent);

    ServiceThread services(*bus);
    QVERIFY(services.add<FakeUPower>(lidIsPresent));
    KernelTree kernel;
    // The kernel tree contradicts UPower in both rows: it is empty when UPower reports a lid, and
    // shows a lid button when UPower reports none. An answer taken from the wrong source therefore
    // fails.
    if (!lidIsPresent)
        kernel.write(QStringLiteral("proc/acpi/button/lid/LID0/state"), "state:      open\n");

    QCOMPARE(LidState(client, kernel.proc(), kernel.sys()).hasLid(), lidIsPresent);
}

void LidStateTest::lidFromKernel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");

    // The file holds a bit mask in hexadecimal words, lowest word last, and SW_LID is bit 0. So 1
    // and 3 (binary 11) have a lid, while 2 (binary 10) has only the tablet switch. In "1 0" the
    // set bit belongs to the higher word and the low word is 0, so there is no lid.
    const QString sw = QStringLiteral("sys/class/input/input4/capabilities/sw");
    QTest::newRow("ACPI lid button") << QStringLiteral("proc/acpi/button/lid/LID/state")
                                     << QByteArray("state:      open\n") << true;
    QTest::newRow("input device with SW_LID") << sw << QByteArray("1\n") << true;
    QTest::newRow("SW_LID beside SW_TABLET_MODE") << sw << QByteArray("3\n") << true;
    QTest::newRow("SW_TABLET_MODE only") << sw << QByteArray("2\n") << false;
    QTest::newRow("high switch words only") << sw << QByteArray("1 0\n") << false;
    QTest::newRow("no switches") << sw << QByteArray("0\n") << false;
    QTest::newRow("unreadable capabilities") << sw << QByteArray("zz\n") << false;
    QTest::newRow("empty capabilities") << sw << QByteArray() << false;
    QTest::newRow("nothing lid-like")
        << QStringLiteral("sys/class/input/input1/name") << QByteArray("Power Button\n") << false;
}

void LidStateTest::lidFromKernel()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);

    KernelTree kernel;
    kernel.write(path, content);

    const PlatformDebugLog debugLog;
    // Each row without a lid creates exactly one input device folder, input4 or input1, which is
    // why the message counts 1. A row with a second device would need another pattern.
    if (!expected)
        QTest::ignoreMessage(QtDebugMsg,
            QRegularExpression(QStringLiteral("^no lid: nothing in .*/proc/acpi/button/lid "
                                              "and none of the 1 input devices in .*")));
    // No UPower was added to the bus in this test, so the answer has to come from the tree.
    QCOMPARE(LidState(client, kernel.proc(), kernel.sys()).hasLid(), expected);
}

void LidStateTest::hungUPowerFallsBackToKernel()
{
    ServiceThread services(*bus);
    QVERIFY(services.add<SilentService>(upowerName, upowerPath));
    KernelTree kernel;
    // UPower's name is taken but stays silent, so only this SW_LID bit can make hasLid() true.
    kernel.write(QStringLiteral("sys/class/input/input0/capabilities/sw"), "1\n");

    QVERIFY(LidState(client, kernel.proc(), kernel.sys()).hasLid());
}

QTEST_GUILESS_MAIN(LidStateTest)
#include "tst_lidstate.moc"
