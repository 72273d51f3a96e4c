#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class RunningApplications;

// Everything the controller needs from the operating system besides child processes.
// LinuxPlatform is the real one; tests hand the controller a fake.
class Platform : public QObject {
    Q_OBJECT

public:
    enum class Tool { caffeinate, pmset, pkexec };

    using QObject::QObject;

    // The clock: now, as an absolute instant.
    virtual QDateTime now() const = 0;

    // The per-user settings store; an empty array when nothing is stored under `key`.
    virtual QByteArray storedData(const QString& key) const = 0;
    virtual void store(const QString& key, const QByteArray& data) = 0;

    // The absolute path of a tool that the controller runs.
    virtual QString toolPath(Tool tool) const = 0;

    // The lid source, read from the system on every call: "SleepDisabled" (a Boolean: sleep
    // on lid close is off machine-wide) and "AppleClamshellState" (present when there is a
    // lid). Absent when the system does not say.
    virtual std::optional<QVariant> lidProperty(const QString& key) const = 0;

    // The system's alert sound.
    virtual void beep() = 0;

    // Seconds since the last input event of any kind; 0 when unknown.
    virtual double idleSeconds() const = 0;
    // Whether the desktop's screen saver is running (false when the desktop has none).
    virtual bool isScreenSaverRunning() const = 0;
    // How a start of the screen saver went: nothing when it started, else why not, in German.
    using ScreenSaverStarted = std::function<void(std::optional<QString> failure)>;
    // Starts the screen saver and returns at once; `started` is told the outcome, on the main
    // thread.
    virtual void startScreenSaver(ScreenSaverStarted started) = 0;

    // Marks an activity of the application towards the system for as long as it lasts.
    virtual void beginActivity(const QString& reason) = 0;
    virtual void endActivity(const QString& reason) = 0;

    // The user's running applications, for the views to offer.
    virtual RunningApplications& runningApplications() = 0;

signals:
    // The machine is about to sleep. Emitted on the main thread.
    void willSleep();
};
