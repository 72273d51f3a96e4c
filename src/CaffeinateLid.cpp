// The lid switch: staying awake with the lid closed, changed with administrator rights and
// always read back from the system.
#include "CaffeinateController.h"

#include "System.h"
#include "platform/Platform.h"

#include <QPointer>

namespace {

// Polling ends after about 3 s: 15 waits of 200 ms, with a first look before any wait.
constexpr int lidChecks = 15;
constexpr int lidCheckIntervalMSecs = 200;

} // namespace

bool CaffeinateController::systemSleepDisabled() const
{
    const auto value = m_platform.lidProperty(QStringLiteral("SleepDisabled"));
    // The type is tested first because toBool() would also turn a nonzero number or a string such
    // as "yes" into true.
    return value && value->typeId() == QMetaType::Bool && value->toBool();
}

void CaffeinateController::refreshLid()
{
    const bool disabled = systemSleepDisabled();
    if (disabled == m_staysAwakeClosed)
        return;
    m_staysAwakeClosed = disabled;
    emit staysAwakeClosedChanged();
}

void CaffeinateController::setChangingLid(bool changing)
{
    if (changing == m_isChangingLid)
        return;
    m_isChangingLid = changing;
    emit isChangingLidChanged();
}

void CaffeinateController::setStaysAwakeClosed(bool on)
{
    if (m_isChangingLid)
        return;
    // The request is compared with the system's present value, not the remembered one, so asking
    // for what already holds ends here without a call for administrator rights.
    refreshLid();
    if (on == m_staysAwakeClosed)
        return;
    setChangingLid(true);
    const QString pmset = m_platform.toolPath(Platform::Tool::pmset);
    m_log.append(LogEntry::Kind::command, QStringLiteral("$ sudo ") + LidSleep::commandLine(pmset, on));
    // The outcome can arrive after the controller is gone, so the callback holds a QPointer and
    // checks it.
    const auto error = LidSleep::setPrevented(m_platform.toolPath(Platform::Tool::pkexec), pmset, on,
        [controller = QPointer(this), on](const LidSleep::Outcome& outcome) {
            if (controller)
                controller->didChangeLid(on, outcome);
        });
    // With an error here no change is under way, so the flag is cleared at once; left set, it
    // would turn away later requests at the first check.
    if (error) {
        setChangingLid(false);
        m_log.append(LogEntry::Kind::error, QStringLiteral("Zugeklappt: %1").arg(*error));
    }
}

void CaffeinateController::didChangeLid(bool to, const LidSleep::Outcome& outcome)
{
    switch (outcome.kind) {
    case LidSleep::Outcome::Kind::failed:
        m_log.append(LogEntry::Kind::error, QStringLiteral("Zugeklappt: %1").arg(outcome.reason));
        break;
    case LidSleep::Outcome::Kind::cancelled:
        m_log.append(LogEntry::Kind::info, QStringLiteral("Zugeklappt: abgebrochen, nichts geändert."));
        break;
    case LidSleep::Outcome::Kind::done:
        // The switch stays locked while the system's value is polled, so this case returns before
        // finishLidChange() could free it.
        awaitLidValue(to, lidChecks);
        return;
    }
    finishLidChange();
}

// logind's properties have no change signal, so the new value is polled for without blocking.
void CaffeinateController::awaitLidValue(bool to, int checksLeft)
{
    if (systemSleepDisabled() == to) {
        reportLidChange(to);
        return;
    }
    // Starting from 15, the looks fall at 0, 0.2 and so on up to 2.8 s; reportLidChange() then
    // runs at 3.0 s and reads the value one last time itself.
    if (checksLeft <= 1) {
        QTimer::singleShot(lidCheckIntervalMSecs, this, [this, to] { reportLidChange(to); });
        return;
    }
    QTimer::singleShot(
        lidCheckIntervalMSecs, this, [this, to, checksLeft] { awaitLidValue(to, checksLeft - 1); });
}

void CaffeinateController::reportLidChange(bool to)
{
    refreshLid();
    if (m_staysAwakeClosed != to) {
        m_log.append(LogEntry::Kind::error,
            QStringLiteral("Zugeklappt: Das System hat die Einstellung nicht übernommen."));
    } else if (to) {
        m_log.append(LogEntry::Kind::success,
            QStringLiteral("Der Rechner bleibt wach, auch zugeklappt – bis du es wieder ausschaltest."));
        // sleepNow() refuses while the switch is on, so a sleep timer left running could only end
        // in an error message.
        if (m_melatoninSession) {
            disarmMelatonin();
            m_log.append(LogEntry::Kind::info, QStringLiteral("Melatonin abgebrochen."));
        }
    } else {
        m_log.append(LogEntry::Kind::success, QStringLiteral("Zugeklappt schläft der Rechner wieder ein."));
    }
    // The switch was read just above; the main thread has not let anything change it since.
    setChangingLid(false);
}

void CaffeinateController::finishLidChange()
{
    refreshLid();
    setChangingLid(false);
}
