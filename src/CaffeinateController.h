#pragma once

#include "EventLog.h"
#include "Melatonin.h"
#include "Options.h"
#include "platform/Activity.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>

class ChildProcess;
namespace LidSleep {
struct Outcome;
}

// The running keep-awake run; all fields are fixed when it starts.
struct Session {
    Q_GADGET
    Q_PROPERTY(qint32 pid MEMBER pid CONSTANT)
    Q_PROPERTY(QStringList arguments MEMBER arguments CONSTANT)
    Q_PROPERTY(QDateTime startedAt MEMBER startedAt CONSTANT)
    Q_PROPERTY(QVariant endsAt READ endsAtValue CONSTANT)
    Q_PROPERTY(QVariant waitPID READ waitPIDValue CONSTANT)
    Q_PROPERTY(QVariant waitName READ waitNameValue CONSTANT)
    Q_PROPERTY(QVariant command READ commandValue CONSTANT)
    Q_PROPERTY(bool endsByItself READ endsByItself CONSTANT)

public:
    qint32 pid = 0;
    QStringList arguments;
    QDateTime startedAt;
    std::optional<QDateTime> endsAt;
    std::optional<qint32> waitPID;
    std::optional<QString> waitName;
    std::optional<QString> command;

    bool endsByItself() const { return endsAt || waitPID || command; }

    // For the views: an absent value reads as null.
    QVariant endsAtValue() const;
    QVariant waitPIDValue() const;
    QVariant waitNameValue() const;
    QVariant commandValue() const;

    bool operator==(const Session&) const = default;
};

// The one central object: it holds the settings, runs the keep-awake tool, keeps the protocol
// log and reports how each run ended. It reaches the operating system only through `Platform`
// and the system helpers.
class CaffeinateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(CaffeinateOptions options READ options WRITE setOptions NOTIFY optionsChanged)
    Q_PROPERTY(MelatoninOptions melatonin READ melatonin WRITE setMelatonin NOTIFY melatoninChanged)
    Q_PROPERTY(QVariant session READ sessionValue NOTIFY sessionChanged)
    Q_PROPERTY(QVariant melatoninSession READ melatoninSessionValue NOTIFY melatoninSessionChanged)
    Q_PROPERTY(EventLog* log READ log CONSTANT)
    Q_PROPERTY(bool staysAwakeClosed READ staysAwakeClosed NOTIFY staysAwakeClosedChanged)
    Q_PROPERTY(bool isChangingLid READ isChangingLid NOTIFY isChangingLidChanged)
    Q_PROPERTY(bool hasLid READ hasLid CONSTANT)
    Q_PROPERTY(bool needsRestart READ needsRestart NOTIFY needsRestartChanged)
    Q_PROPERTY(bool sleepsAfterCaffeinate READ sleepsAfterCaffeinate WRITE setSleepsAfterCaffeinate NOTIFY
            melatoninChanged)
    Q_PROPERTY(bool willSleepAfterSession READ willSleepAfterSession NOTIFY willSleepAfterSessionChanged)

public:
    // Reads both settings records and the lid state; starts nothing and logs nothing.
    explicit CaffeinateController(Platform& platform, QObject* parent = nullptr);
    // Releases what it holds; a running child is left to the tool's own parent-death rule.
    ~CaffeinateController() override;

    const CaffeinateOptions& options() const { return m_options; }
    // Stores the record; observers hear of it only when it differs.
    void setOptions(const CaffeinateOptions& options);
    // Changes fields in place: always stored and always notified.
    template <typename Change>
    void changeOptions(Change change)
    {
        change(m_options);
        optionsDidChange();
    }

    const MelatoninOptions& melatonin() const { return m_melatonin; }
    void setMelatonin(const MelatoninOptions& melatonin);
    template <typename Change>
    void changeMelatonin(Change change)
    {
        change(m_melatonin);
        melatoninDidChange();
    }

    const std::optional<Session>& session() const { return m_session; }
    const std::optional<MelatoninSession>& melatoninSession() const { return m_melatoninSession; }
    EventLog* log() { return &m_log; }
    const EventLog* log() const { return &m_log; }
    bool staysAwakeClosed() const { return m_staysAwakeClosed; }
    bool isChangingLid() const { return m_isChangingLid; }
    bool hasLid() const { return m_hasLid; }
    // The controller's clock: the moment a start or a timer would use.
    Q_INVOKABLE QDateTime now() const;
    // The settings changed during the run in a way that needs a restart to apply.
    bool needsRestart() const;

    // A run.
    Q_INVOKABLE void start();
    // `minutes` absent: without a time limit; otherwise that many minutes. Then restart().
    void start(std::optional<qint64> minutes);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void restart();
    // The command line shown for a run that starts at `at`.
    QString commandLine(const QDateTime& at) const;
    Q_INVOKABLE void clearLog() { m_log.clearLog(); }

    // Sleeping now, and the sleep timer.
    Q_INVOKABLE void sleepNow();
    Q_INVOKABLE void startMelatonin(qint64 minutes);
    Q_INVOKABLE void beginMelatonin(const QDateTime& until);
    Q_INVOKABLE void extendMelatonin(qint64 minutes);
    // Ends a running timer with a message; nothing when none runs.
    Q_INVOKABLE void cancelMelatonin();
    void disarmMelatonin();
    bool sleepsAfterCaffeinate() const { return m_melatonin.mode == MelatoninMode::afterCaffeinate; }
    void setSleepsAfterCaffeinate(bool on);
    // The machine will sleep when the current run ends by itself.
    bool willSleepAfterSession() const;

    // The lid switch: read from the system again, and changed with administrator rights.
    Q_INVOKABLE void refreshLid();
    Q_INVOKABLE void setStaysAwakeClosed(bool on);

    // The screen saver, now.
    Q_INVOKABLE void startScreenSaver();

    // One tick of the sleep timer's 1-second check and of the run's 5-second screen-saver check.
    void checkMelatonin();
    void checkAutoScreenSaver();
    // The 5-second screen-saver check is running: only while a run lasts.
    bool isMonitoring() const { return m_monitor.isActive(); }

signals:
    void optionsChanged();
    void melatoninChanged();
    void sessionChanged();
    void melatoninSessionChanged();
    void staysAwakeClosedChanged();
    void isChangingLidChanged();
    void needsRestartChanged();
    void willSleepAfterSessionChanged();

private:
    QVariant sessionValue() const;
    QVariant melatoninSessionValue() const;

    void optionsDidChange();
    void melatoninDidChange();
    void save();
    void saveMelatonin();
    void setSession(std::optional<Session> session);

    void launch();
    void didExit(ChildProcess* process);
    // The end message of a run and whether the run ended by itself.
    struct Ending {
        LogEntry::Kind kind;
        QString text;
        bool byItself;
    };
    Ending ending(const ChildProcess& process, const Session& session);
    QString lidNote();
    // "SleepDisabled" as the system reports it now; anything but a Boolean counts as false.
    bool systemSleepDisabled() const;
    void sleepAfterRun();
    // Keeps an ended child until the last writer closes its pipe, so late output is logged.
    void retire(std::unique_ptr<ChildProcess> process);

    void setMelatoninSession(std::optional<MelatoninSession> session);
    void armMelatonin();
    void melatoninExpired();

    void setChangingLid(bool changing);
    void didChangeLid(bool to, const LidSleep::Outcome& outcome);
    // Checks up to `checksLeft` more times, 0.2 s apart, whether the system shows `to`.
    void awaitLidValue(bool to, int checksLeft);
    void reportLidChange(bool to);
    // Reads the switch again and frees it for the next request.
    void finishLidChange();

    void startMonitoring();
    void stopMonitoring();
    // Starts the screen saver and logs `started`, or why it did not start.
    void openScreenSaver(const QString& started);

    Platform& m_platform;
    EventLog m_log;
    CaffeinateOptions m_options;
    MelatoninOptions m_melatonin;
    std::optional<Session> m_session;
    std::optional<MelatoninSession> m_melatoninSession;
    bool m_staysAwakeClosed = false;
    bool m_isChangingLid = false;
    bool m_hasLid = false;

    std::unique_ptr<ChildProcess> m_process;
    bool m_stopRequested = false;
    bool m_restartRequested = false;

    QTimer m_monitor;
    std::optional<Activity> m_activity;
    bool m_autoScreenSaverArmed = true;
    QTimer m_melatoninTimer;
    std::optional<Activity> m_melatoninActivity;
};
