// Sending the machine to sleep: at once, and after a run that ended by itself.
#include "CaffeinateController.h"

#include "System.h"
#include "TimeFormat.h"
#include "platform/Platform.h"

#include <QPointer>

// Refuses while the lid switch is on, after reading it afresh, since a remembered value may be out
// of date.
void CaffeinateController::sleepNow()
{
    refreshLid();
    if (m_staysAwakeClosed) {
        m_log.append(LogEntry::Kind::error,
            QStringLiteral("Ruhezustand nicht möglich: »Auch zugeklappt wach« ist an."));
        return;
    }
    const QString command = Shell::commandLine({QStringLiteral("pmset"), QStringLiteral("sleepnow")});
    m_log.append(LogEntry::Kind::command, QStringLiteral("$ ") + command);
    // The result comes later and only a nonzero status is logged; the QPointer covers a controller
    // that is gone by then.
    const auto error = SystemSleep::now(
        m_platform.toolPath(Platform::Tool::pmset), [controller = QPointer(this), command](int status) {
            if (!controller || status == 0)
                return;
            controller->m_log.append(LogEntry::Kind::error,
                QStringLiteral("%1 endete mit Status %2 – der Rechner ist wach geblieben.")
                    .arg(command)
                    .arg(status));
        });
    if (error)
        m_log.append(LogEntry::Kind::error, QStringLiteral("Ruhezustand nicht möglich: %1").arg(*error));
}

// Reached from didExit() only for runs that ended by themselves. It checks the lid switch before
// sleepNow() does, so that a refusal names the sleep after the run and the announcement below is
// not logged in vain.
void CaffeinateController::sleepAfterRun()
{
    if (m_melatonin.mode != MelatoninMode::afterCaffeinate)
        return;
    refreshLid();
    if (m_staysAwakeClosed) {
        m_log.append(LogEntry::Kind::error,
            QStringLiteral("Danach schlafen geht nicht: »Auch zugeklappt wach« ist an."));
        return;
    }
    m_log.append(
        LogEntry::Kind::info, QStringLiteral("Danach schlafen: Der Rechner geht jetzt in den Ruhezustand."));
    sleepNow();
}

namespace {

const QString melatoninActivity = QStringLiteral("Melatonin-Timer läuft");
// The end time is checked once a second, so expiry is noticed up to about a second late.
constexpr int melatoninTickMSecs = 1000;
// Between stopping a run and sleeping, so that the run's end is handled first.
constexpr int sleepAfterStopMSecs = 1000;

} // namespace

// Switching off selects the duration mode, whichever mode was set before; an earlier `until` does
// not come back.
void CaffeinateController::setSleepsAfterCaffeinate(bool on)
{
    changeMelatonin([on](MelatoninOptions& melatonin) {
        melatonin.mode = on ? MelatoninMode::afterCaffeinate : MelatoninMode::duration;
    });
}

// Uses the remembered lid value, as a const getter cannot refresh it; sleepAfterRun() reads the
// system again when it matters.
bool CaffeinateController::willSleepAfterSession() const
{
    return sleepsAfterCaffeinate() && !m_staysAwakeClosed && m_session && m_session->endsByItself();
}

void CaffeinateController::setMelatoninSession(std::optional<MelatoninSession> session)
{
    m_melatoninSession = std::move(session);
    emit melatoninSessionChanged();
}

// The minutes become the new setting. Only the `until` mode is changed to duration, so a chosen
// sleep after the run stays chosen. 45 minutes at 22:30 give an end at 23:15.
void CaffeinateController::startMelatonin(qint64 minutes)
{
    changeMelatonin([minutes](MelatoninOptions& melatonin) { melatonin.durationMinutes = minutes; });
    if (m_melatonin.mode == MelatoninMode::until)
        changeMelatonin([](MelatoninOptions& melatonin) { melatonin.mode = MelatoninMode::duration; });
    beginMelatonin(m_platform.now().addSecs(minutes * 60));
}

void CaffeinateController::beginMelatonin(const QDateTime& until)
{
    // A refusal leaves before the session is replaced, so it does not alter a timer that is
    // already running.
    refreshLid();
    if (m_staysAwakeClosed) {
        m_log.append(
            LogEntry::Kind::error, QStringLiteral("Melatonin geht nicht: »Auch zugeklappt wach« ist an."));
        m_platform.beep();
        return;
    }
    // Has to be read before the next line overwrites the session, or each start would be logged as
    // a reset.
    const bool wasRunning = m_melatoninSession.has_value();
    setMelatoninSession(MelatoninSession {m_platform.now(), until});
    const QString time = TimeFormat::shortTime(until);
    m_log.append(LogEntry::Kind::info,
        wasRunning ? QStringLiteral("Melatonin neu gestellt: Ruhezustand um %1.").arg(time)
                   : QStringLiteral("Melatonin: Ruhezustand um %1.").arg(time));
    armMelatonin();
}

void CaffeinateController::armMelatonin()
{
    // Setting a running timer anew keeps the activity it already holds instead of ending it and
    // beginning another.
    if (!m_melatoninActivity)
        m_melatoninActivity.emplace(m_platform, melatoninActivity);
    m_melatoninTimer.start(melatoninTickMSecs);
}

void CaffeinateController::checkMelatonin()
{
    // Comparing with the end time instead of counting ticks keeps late ticks from shifting the
    // end, and lets an extension work by changing `endsAt` alone.
    if (!m_melatoninSession || m_platform.now() < m_melatoninSession->endsAt)
        return;
    // Disarming first stops the ticks and clears the session, so one expiry is handled once.
    disarmMelatonin();
    melatoninExpired();
}

// What happens depends on the run: without one the machine sleeps at once, a run without a command
// is stopped first, and a run with a command is left alive so that its work is not lost.
void CaffeinateController::melatoninExpired()
{
    if (!m_session) {
        m_log.append(LogEntry::Kind::info,
            QStringLiteral("Melatonin: Zeit abgelaufen – der Rechner geht in den Ruhezustand."));
        sleepNow();
    } else if (!m_session->command) {
        m_log.append(LogEntry::Kind::info,
            QStringLiteral(
                "Melatonin: Zeit abgelaufen – caffeinate wird gestoppt, dann schläft der Rechner ein."));
        // stop() marks the end as requested, so didExit() does not call sleepAfterRun() as well;
        // the delayed call alone sends the machine to sleep.
        stop();
        QTimer::singleShot(sleepAfterStopMSecs, this, [this] { sleepNow(); });
    } else {
        m_log.append(LogEntry::Kind::info,
            QStringLiteral(
                "Melatonin: Zeit abgelaufen – der Befehl pausiert im Ruhezustand und läuft danach weiter."));
        sleepNow();
    }
}

void CaffeinateController::extendMelatonin(qint64 minutes)
{
    if (!m_melatoninSession)
        return;
    // Adds to the end time, or to the present if that end has passed but no tick has noticed yet.
    // An end at 23:00 plus 15 minutes gives 23:15.
    const QDateTime base = std::max(m_platform.now(), m_melatoninSession->endsAt);
    MelatoninSession extended = *m_melatoninSession;
    extended.endsAt = base.addSecs(minutes * 60);
    // The copy keeps the start time, and the ticking timer needs no new start because the next
    // check reads the new end.
    setMelatoninSession(extended);
    m_log.append(LogEntry::Kind::info,
        QStringLiteral("Melatonin: %1 Min. später – Ruhezustand um %2.")
            .arg(minutes)
            .arg(TimeFormat::shortTime(extended.endsAt)));
}

void CaffeinateController::cancelMelatonin()
{
    if (!m_melatoninSession)
        return;
    disarmMelatonin();
    m_log.append(LogEntry::Kind::info, QStringLiteral("Melatonin abgebrochen."));
}

// Logs nothing, so that the caller can say why the timer ended: expiry, a cancel or the lid
// switch. It also notifies when no timer was running.
void CaffeinateController::disarmMelatonin()
{
    m_melatoninTimer.stop();
    m_melatoninActivity.reset();
    setMelatoninSession(std::nullopt);
}
