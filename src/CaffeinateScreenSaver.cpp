// The screen saver: started on request, and after idle minutes during a run.
#include "CaffeinateController.h"

#include "platform/Platform.h"

#include <QPointer>

namespace {

const QString runActivity = QStringLiteral("caffeinate läuft");
constexpr int monitorIntervalMSecs = 5000;
constexpr int screenSaverDelayMSecs = 600;

} // namespace

void CaffeinateController::startScreenSaver()
{
    QTimer::singleShot(screenSaverDelayMSecs, this,
        [this] { openScreenSaver(QStringLiteral("Bildschirmschoner gestartet.")); });
}

// The protocol says that it started only once the desktop has said so.
void CaffeinateController::openScreenSaver(const QString& started)
{
    m_platform.startScreenSaver([self = QPointer(this), started](std::optional<QString> failure) {
        if (!self)
            return;
        if (failure)
            self->m_log.append(LogEntry::Kind::error,
                QStringLiteral("Bildschirmschoner nicht gestartet: %1.").arg(*failure));
        else
            self->m_log.append(LogEntry::Kind::info, started);
    });
}

void CaffeinateController::startMonitoring()
{
    m_activity.emplace(m_platform, runActivity);
    m_autoScreenSaverArmed = true;
    m_monitor.start(monitorIntervalMSecs);
}

void CaffeinateController::stopMonitoring()
{
    m_monitor.stop();
    m_activity.reset();
}

// Starts the screen saver at most once per idle period: only after the user was active again
// may the next long idle time start it anew.
void CaffeinateController::checkAutoScreenSaver()
{
    if (m_options.screenSaverMode != ScreenSaverMode::allow || !m_options.autoScreenSaver)
        return;
    const double threshold = static_cast<double>(m_options.autoScreenSaverMinutes) * 60.0;
    if (m_platform.idleSeconds() < threshold) {
        m_autoScreenSaverArmed = true;
        return;
    }
    if (!m_autoScreenSaverArmed || m_platform.isScreenSaverRunning())
        return;
    m_autoScreenSaverArmed = false;
    openScreenSaver(QStringLiteral("Bildschirmschoner nach %1 Min. Inaktivität gestartet.")
                        .arg(m_options.autoScreenSaverMinutes));
}
