#pragma once

#include "BrokenTool.h"
#include "CaffeinateController.h"
#include "FakePlatform.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(LogEntry::Kind)

inline QString fixture(const char* name)
{
    return QStringLiteral(KAVENLUFT_FIXTURES "/") + QLatin1String(name);
}

inline QStringList texts(EventLog* log)
{
    QStringList result;
    for (const LogEntry& entry : log->entries())
        result << entry.text;
    return result;
}

inline const QString lidOff = QStringLiteral("Ruhezustand wieder erlaubt.");
inline const QString lidOn = QStringLiteral("»Auch zugeklappt wach« hält den Rechner weiter wach.");

// A controller on a fake platform whose tools are the fixtures; made on first use, so a test
// can prepare the platform first. The fake power tool notes its calls in a scratch file.
class ControllerFixture {
public:
    ControllerFixture()
    {
        platform.tools[Platform::Tool::pmset] = installFakePowerTool();
        platform.tools[Platform::Tool::pkexec] = fixture("pkexec");
        for (const char* name : {"KAVENLUFT_FAKE_STATUS", "KAVENLUFT_FAKE_END",
                 "KAVENLUFT_FAKE_PKEXEC_STATUS", "KAVENLUFT_FAKE_PKEXEC_ERROR", "KAVENLUFT_FAKE_READY"})
            qunsetenv(name);
        qputenv("KAVENLUFT_FAKE_PMSET_CALLS", callsFile("pmset").toLocal8Bit());
        qputenv("KAVENLUFT_FAKE_PKEXEC_CALLS", callsFile("pkexec").toLocal8Bit());
    }

    ~ControllerFixture()
    {
        if (made && made->session()) {
            made->stop();
            waitForIdle();
        }
    }

    CaffeinateController& controller()
    {
        if (!made)
            made = std::make_unique<CaffeinateController>(platform);
        return *made;
    }

    void useTool(const char* name) { platform.tools[Platform::Tool::caffeinate] = fixture(name); }

    // A tool path in the scratch folder, left broken as `breakage` says (see breakTool).
    QString brokenTool(const QString& name, const QString& breakage)
    {
        const QString path = scratch.filePath(QStringLiteral("broken/") + name);
        return breakTool(path, breakage) ? path : QString();
    }

    bool waitForIdle(int timeout = 5000)
    {
        QDeadlineTimer deadline(timeout);
        while (made->session() && !deadline.hasExpired())
            QTest::qWait(10);
        return !made->session();
    }

    QStringList log() { return texts(controller().log()); }
    LogEntry::Kind lastKind() { return controller().log()->entries().last().kind; }

    // The argument lists a fake tool was called with, one a line.
    QByteArray calls(const char* tool)
    {
        QFile file(callsFile(tool));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void setSleepDisabled(bool disabled) { platform.lid.insert(QStringLiteral("SleepDisabled"), disabled); }

    FakePlatform platform;
    QTemporaryDir scratch;

private:
    // The fake power tool where the real one lies, with one link for each lid direction.
    QString installFakePowerTool() const
    {
        const QString folder = scratch.filePath(QStringLiteral("libexec/kavenluft"));
        for (const QString& path :
            {folder + QStringLiteral("/pmset"), folder + QStringLiteral("/stay-awake/pmset"),
                folder + QStringLiteral("/allow-sleep/pmset")}) {
            QDir().mkpath(QFileInfo(path).path());
            QFile::link(fixture("fake-pmset"), path);
        }
        return folder + QStringLiteral("/pmset");
    }

    QString callsFile(const char* tool) const
    {
        return scratch.filePath(QLatin1String(tool) + QStringLiteral("-calls"));
    }

    std::unique_ptr<CaffeinateController> made;
};
