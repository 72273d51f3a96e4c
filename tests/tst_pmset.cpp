#include "FakeLogind.h"
#include "FakeSystemdManager.h"
#include "LidDropIn.h"
#include "LogindReload.h"
#include "PowerCommand.h"
#include "PrivateBus.h"
#include "ServiceThread.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString pmsetPath = QStringLiteral(KAVENLUFT_TOOLS_DIR "/pmset");

std::vector<std::string_view> views(const std::vector<std::string>& arguments)
{
    return {arguments.begin(), arguments.end()};
}

std::vector<std::string> toStd(const QStringList& arguments)
{
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(argument.toStdString());
    return result;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a link to a file that holds "keep me" where the drop-in belongs; returns the file's path.
QString linkDropInToAFile(const QTemporaryDir& root)
{
    QDir(root.path()).mkpath(u"etc/systemd/logind.conf.d"_s);
    const QString target = root.filePath(u"precious"_s);
    QFile precious(target);
    if (precious.open(QIODevice::WriteOnly))
        precious.write("keep me");
    precious.close();
    QFile::link(target, LidDropIn::path(root.path()));
    return target;
}

} // namespace

class TestPmset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void acceptsExactlyThreeForms_data();
    void acceptsExactlyThreeForms();
    void malformedInvocationsTouchNothing_data();
    void malformedInvocationsTouchNothing();
    void sleepNowAcceptedOrRefused_data();
    void sleepNowAcceptedOrRefused();
    void sleepNowWithoutBus();
    void lidFormNeedsRoot();

    void dropInIsWrittenAndRemoved();
    void dropInFolderIsCreatedWhenMissing();
    void dropInReplacesALinkWithoutFollowingIt();
    void dropInRemovalTakesOnlyTheLink();
    void dropInRefusesALinkedFolder();
    void dropInNeedsTheSystemdFolder();

    void logindReloadIsSighupThroughSystemd_data();
    void logindReloadIsSighupThroughSystemd();
    void logindReloadWithoutBus();

private:
    QTemporaryDir makeRoot();

    PrivateBus systemBus;
    QDBusConnection systemConnection {QString()};
    std::unique_ptr<FakeLogind> logind;
};

void TestPmset::initTestCase()
{
    QVERIFY(QFile::exists(pmsetPath));
    QVERIFY(systemBus.start());
    systemConnection = systemBus.connect(u"fake-system"_s);
    QVERIFY(systemConnection.isConnected());
}

void TestPmset::init()
{
    logind = std::make_unique<FakeLogind>(systemConnection);
    QVERIFY(logind->isRegistered());
}

void TestPmset::cleanup()
{
    logind.reset();
}

QTemporaryDir TestPmset::makeRoot()
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(u"etc/systemd"_s);
    return root;
}

void TestPmset::acceptsExactlyThreeForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::newRow("sleepnow") << QStringList {u"sleepnow"_s} << int(PowerCommand::sleepNow);
    QTest::newRow("disablesleep 1") << QStringList {u"-a"_s, u"disablesleep"_s, u"1"_s}
                                    << int(PowerCommand::preventLidSleep);
    QTest::newRow("disablesleep 0") << QStringList {u"-a"_s, u"disablesleep"_s, u"0"_s}
                                    << int(PowerCommand::allowLidSleep);
}

void TestPmset::acceptsExactlyThreeForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    const auto parsed = PowerCommandParser::parse(views(toStd(arguments)));
    QVERIFY(parsed);
    QCOMPARE(int(*parsed), command);
}

void TestPmset::malformedInvocationsTouchNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("sleepnow with more") << QStringList {u"sleepnow"_s, u"now"_s};
    QTest::newRow("upper case") << QStringList {u"SLEEPNOW"_s};
    QTest::newRow("trailing space") << QStringList {u"sleepnow "_s};
    QTest::newRow("disablesleep without value") << QStringList {u"-a"_s, u"disablesleep"_s};
    QTest::newRow("value 2") << QStringList {u"-a"_s, u"disablesleep"_s, u"2"_s};
    QTest::newRow("value 01") << QStringList {u"-a"_s, u"disablesleep"_s, u"01"_s};
    QTest::newRow("value with space") << QStringList {u"-a"_s, u"disablesleep"_s, u" 1"_s};
    QTest::newRow("value empty") << QStringList {u"-a"_s, u"disablesleep"_s, u""_s};
    QTest::newRow("extra argument") << QStringList {u"-a"_s, u"disablesleep"_s, u"1"_s, u"x"_s};
    QTest::newRow("without -a") << QStringList {u"disablesleep"_s, u"1"_s};
    QTest::newRow("other scope") << QStringList {u"-b"_s, u"disablesleep"_s, u"1"_s};
    QTest::newRow("other setting") << QStringList {u"-a"_s, u"sleep"_s, u"1"_s};
    QTest::newRow("options end marker") << QStringList {u"--"_s, u"sleepnow"_s};
    QTest::newRow("embedded zero byte")
        << QStringList {u"-a"_s, u"disablesleep"_s, QString(u"1"_s) + QChar(0) + u"x"_s};
}

void TestPmset::malformedInvocationsTouchNothing()
{
    QFETCH(QStringList, arguments);
    // These run as root on a test machine, so make sure first that none is a real form.
    QVERIFY(!PowerCommandParser::parse(views(toStd(arguments))));
    if (arguments.join(QString()).contains(QChar(0)))
        return; // a process argument cannot carry a zero byte; the parser check is the test

    const QString realDropIn = LidDropIn::path(u"/"_s);
    const bool dropInExisted = QFileInfo::exists(realDropIn);
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(systemBus.address(), QString()));
    tool.start(pmsetPath, arguments);
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 64);
    const QStringList lines = errorLines(tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(u"pmset: "_s));
    QCoreApplication::processEvents();
    QCOMPARE(logind->suspendCalls(), QList<bool>());
    QCOMPARE(QFileInfo::exists(realDropIn), dropInExisted);
}

void TestPmset::sleepNowAcceptedOrRefused_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << QString();
    QTest::newRow("refused") << u"Interactive authentication required."_s;
}

void TestPmset::sleepNowAcceptedOrRefused()
{
    QFETCH(QString, refusal);
    if (!refusal.isEmpty())
        logind->setSuspendRefusal(refusal);
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(systemBus.address(), QString()));
    tool.start(pmsetPath, {u"sleepnow"_s});
    QTRY_COMPARE(logind->suspendCalls(), QList<bool> {false});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    const QStringList lines = errorLines(tool);
    if (refusal.isEmpty()) {
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(lines, QStringList());
    } else {
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(refusal), qPrintable(lines.first()));
    }
}

void TestPmset::sleepNowWithoutBus()
{
    QProcess tool;
    tool.setProcessEnvironment(busEnvironment(QString(), QString()));
    tool.start(pmsetPath, {u"sleepnow"_s});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitCode(), 1);
    const QStringList lines = errorLines(tool);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(u"Systembus"_s), qPrintable(lines.first()));
}

void TestPmset::lidFormNeedsRoot()
{
    if (::geteuid() == 0)
        QSKIP("runs as root here, and the lid form would change this machine");
    QProcess tool;
    tool.start(pmsetPath, {u"-a"_s, u"disablesleep"_s, u"1"_s});
    QVERIFY(waitForEnd(tool));
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(errorLines(tool).size(), 1);
}

void TestPmset::dropInIsWrittenAndRemoved()
{
    const QTemporaryDir root = makeRoot();
    const QString file = LidDropIn::path(root.path());
    QCOMPARE(file, root.path() + u"/etc/systemd/logind.conf.d/90-kavenluft-lid.conf"_s);

    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    const QByteArray contents = readFile(file);
    QVERIFY(contents.contains("\n[Login]\n"));
    for (const char* setting : {"HandleLidSwitch=ignore\n", "HandleLidSwitchExternalPower=ignore\n",
             "HandleLidSwitchDocked=ignore\n"})
        QVERIFY2(contents.contains(setting), setting);
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
        QFile::ReadOther);
    // Written twice, the file is the same and no temporary file is left behind.
    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    QCOMPARE(readFile(file), contents);
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {u"90-kavenluft-lid.conf"_s});

    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
}

void TestPmset::dropInFolderIsCreatedWhenMissing()
{
    const QTemporaryDir root = makeRoot();
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc/systemd/logind.conf.d"_s));
    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc/systemd/logind.conf.d"_s));
    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isFile());
}

void TestPmset::dropInReplacesALinkWithoutFollowingIt()
{
    const QTemporaryDir root = makeRoot();
    const QString target = linkDropInToAFile(root);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isSymLink());

    QCOMPARE(LidDropIn::write(root.path()), std::nullopt);
    QCOMPARE(readFile(target), QByteArray("keep me"));
    const QFileInfo written(LidDropIn::path(root.path()));
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
}

void TestPmset::dropInRemovalTakesOnlyTheLink()
{
    const QTemporaryDir root = makeRoot();
    const QString target = linkDropInToAFile(root);
    QVERIFY(QFileInfo(LidDropIn::path(root.path())).isSymLink());

    QCOMPARE(LidDropIn::remove(root.path()), std::nullopt);
    QVERIFY(!QFileInfo(LidDropIn::path(root.path())).isSymLink());
    QCOMPARE(readFile(target), QByteArray("keep me"));
}

void TestPmset::dropInRefusesALinkedFolder()
{
    const QTemporaryDir root = makeRoot();
    QDir(root.path()).mkpath(u"elsewhere"_s);
    QVERIFY(QFile::link(root.filePath(u"elsewhere"_s), root.path() + u"/etc/systemd/logind.conf.d"_s));

    QVERIFY(LidDropIn::write(root.path()).has_value());
    QCOMPARE(
        QDir(root.filePath(u"elsewhere"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void TestPmset::dropInNeedsTheSystemdFolder()
{
    const QTemporaryDir root;
    const std::optional<QString> error = LidDropIn::write(root.path());
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(u"etc"_s), qPrintable(*error));
    QVERIFY(!QFileInfo::exists(root.path() + u"/etc"_s));
}

void TestPmset::logindReloadIsSighupThroughSystemd_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("accepted") << QString();
    QTest::newRow("refused") << u"Access denied"_s;
}

void TestPmset::logindReloadIsSighupThroughSystemd()
{
    QFETCH(QString, refusal);
    // The call blocks, so systemd answers from a thread of its own.
    ServiceThread services(systemBus);
    FakeSystemdManager* systemd = services.add<FakeSystemdManager>();
    QVERIFY(systemd);
    if (!refusal.isEmpty())
        services.run([&] { systemd->setKillUnitRefusal(refusal); });

    const std::optional<QString> reason = LogindReload::request(systemConnection);
    const QList<FakeSystemdManager::KillUnitCall> calls
        = services.run([&] { return systemd->killUnitCalls(); });
    QCOMPARE(
        calls, (QList<FakeSystemdManager::KillUnitCall> {{u"systemd-logind.service"_s, u"main"_s, SIGHUP}}));
    if (refusal.isEmpty()) {
        QCOMPARE(reason, std::nullopt);
    } else {
        // The tool prints this one line and ends with status 1.
        QVERIFY(reason.has_value());
        QVERIFY2(reason->contains(refusal) && !reason->contains(u'\n'), qPrintable(*reason));
    }
}

void TestPmset::logindReloadWithoutBus()
{
    const QString name = u"nowhere"_s;
    const std::optional<QString> reason = LogindReload::request(
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/kavenluft-system"_s, name));
    QDBusConnection::disconnectFromBus(name);
    QVERIFY(reason.has_value());
    QVERIFY2(reason->contains(u"Systembus"_s) && !reason->contains(u'\n'), qPrintable(*reason));
}

QTEST_GUILESS_MAIN(TestPmset)
#include "tst_pmset.moc"
