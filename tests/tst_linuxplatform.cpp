#include "platform/LinuxPlatform.h"

#include <QtTest>

// The real platform, as far as it can be seen without the machine's own buses: the tests run
// with a private HOME and bus addresses that lead nowhere.
class LinuxPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void settingsSurviveANewInstance();
    void toolsInTheOwnLibexecFolder();
    void withoutBusesNothingIsKnown();
};

void LinuxPlatformTest::settingsSurviveANewInstance()
{
    QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").contains(u"/tests/home"));
    {
        LinuxPlatform platform;
        platform.store(QStringLiteral("options"), QByteArray("{\"ä\":1}"));
    }
    LinuxPlatform platform;
    QCOMPARE(platform.storedData(QStringLiteral("options")), QByteArray("{\"ä\":1}"));
    QCOMPARE(platform.storedData(QStringLiteral("melatonin-never-stored")), QByteArray());
}

// The test binaries sit where the app does: in bin/, beside libexec/kavenluft/. Programs of the
// same names in the app's own folder (/usr/bin once installed) belong to other packages.
void LinuxPlatformTest::toolsInTheOwnLibexecFolder()
{
    const LinuxPlatform platform;
    QVERIFY(
        !platform.toolPath(Platform::Tool::caffeinate).startsWith(QCoreApplication::applicationDirPath()));
    QCOMPARE(
        platform.toolPath(Platform::Tool::caffeinate), QStringLiteral(KAVENLUFT_TOOLS_DIR "/caffeinate"));
    QCOMPARE(platform.toolPath(Platform::Tool::pmset), QStringLiteral(KAVENLUFT_TOOLS_DIR "/pmset"));
    QCOMPARE(platform.toolPath(Platform::Tool::pkexec), QStringLiteral("/usr/bin/pkexec"));
}

void LinuxPlatformTest::withoutBusesNothingIsKnown()
{
    LinuxPlatform platform;
    QCOMPARE(platform.lidProperty(QStringLiteral("SleepDisabled")), std::nullopt);
    QCOMPARE(platform.idleSeconds(), 0.0);
    QVERIFY(!platform.isScreenSaverRunning());
    std::optional<QString> failure;
    platform.startScreenSaver([&](std::optional<QString> reason) { failure = reason; });
    QTRY_VERIFY(failure);
}

QTEST_MAIN(LinuxPlatformTest)
#include "tst_linuxplatform.moc"
