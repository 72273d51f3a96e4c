#pragma once

#include "platform/DesktopScreenSaver.h"
#include "platform/IdleTime.h"
#include "platform/LidState.h"
#include "platform/Platform.h"
#include "platform/RunningApplications.h"
#include "platform/SleepWatcher.h"

#include <QSettings>

// The real operating system: the app's QSettings, the tools in the app's own libexec folder
// (found from the app binary, in the build tree as once installed), logind and the desktop's
// services.
class LinuxPlatform : public Platform {
    Q_OBJECT

public:
    // Tells ProcessLookup the names of the running applications for as long as it lives.
    explicit LinuxPlatform(QObject* parent = nullptr);
    ~LinuxPlatform() override;

    QDateTime now() const override;
    QByteArray storedData(const QString& key) const override;
    void store(const QString& key, const QByteArray& data) override;
    QString toolPath(Tool tool) const override;
    std::optional<QVariant> lidProperty(const QString& key) const override;
    void beep() override;
    double idleSeconds() const override;
    bool isScreenSaverRunning() const override;
    void startScreenSaver(ScreenSaverStarted started) override;
    // Linux does not throttle the timers of idle applications: nothing to tell the system.
    void beginActivity(const QString&) override { }
    void endActivity(const QString&) override { }
    RunningApplications& runningApplications() override { return m_applications; }

private:
    QSettings m_settings;
    const QString m_toolsFolder;
    LidState m_lid;
    IdleTime m_idleTime;
    DesktopScreenSaver m_screenSaver;
    SleepWatcher m_sleepWatcher;
    DesktopApplications m_applications;
};
